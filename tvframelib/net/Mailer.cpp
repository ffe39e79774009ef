// CMailer: the send-mail dialog.
#include "tvframelib/net/Mailer.h"

#include "tvframelib/net/MapiMessage.h"

IMPLEMENT_DYNAMIC(CMailer, CDialog)

namespace {

struct TextControl {
    CString CMailer::*text;
    int id;
};

constexpr TextControl kTexts[] = {
    {&CMailer::m_strTo, IDC_MAIL_TO},
    {&CMailer::m_strCc, IDC_MAIL_CC},
    {&CMailer::m_strSubject, IDC_MAIL_SUBJECT},
    {&CMailer::m_strAttachment, IDC_MAIL_ATTACHMENT},
    {&CMailer::m_strBody, IDC_MAIL_BODY},
};

} // namespace

CMailer::CMailer(CWnd* parent) : CDialog(IDD, parent) {}

CMailer::~CMailer() = default;

BOOL CMailer::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (const TextControl& t : kTexts) {
        if (!(this->*t.text).IsEmpty())
            SetDlgItemText(t.id, this->*t.text);
    }
    return TRUE;
}

void CMailer::OnOK()
{
    CMapiMessage message;
    for (const TextControl& t : kTexts)
        GetDlgItemText(t.id, this->*t.text);
    message.AddTo(m_strTo.GetString());
    if (!m_strCc.IsEmpty())
        message.AddCc(m_strCc.GetString());
    message.m_message.lpszSubject = const_cast<LPTSTR>(m_strSubject.GetString());
    if (!m_strAttachment.IsEmpty())
        message.AddAttachment(m_strAttachment.GetString());
    message.m_strNoteText = m_strBody;
    message.Send(0);
    EndDialog(IDOK);
}
