// CMailer: the library's send-mail dialog ("Αποστολή e-Mail", template IDD_MAILER) in front
// of CMapiMessage. The caller may fill the five texts before DoModal; OK sends what the
// controls hold (the send's outcome is shown by CMapiMessage, not returned) and closes,
// Cancel closes without sending.
#pragma once

#include "tvframelib/net/NetResource.h"

#include "platform/mfc/Dialog.h"

class CMailer : public CDialog {
    DECLARE_DYNAMIC(CMailer)
public:
    enum { IDD = IDD_MAILER };

    explicit CMailer(CWnd* parent = nullptr);
    ~CMailer() override;

    // Puts each non-empty text into its control.
    BOOL OnInitDialog() override;
    // Reads the five texts back, sends (To as one recipient, CC and the attachment path only
    // when not empty) and ends the dialog with IDOK whatever the send gave.
    void OnOK() override;

    CString m_strTo;
    CString m_strCc;
    CString m_strSubject;
    CString m_strAttachment;
    CString m_strBody;
};
