// CGenData: the error report with the Greek warning box, COM error texts and catalogue messages.
#include "tvframelib/data/GenData.h"

#include "tvframelib/data/DataIds.h"
#include "tvframelib/data/DataUi.h"
#include "tvframelib/data/TVSession.h"

#include <QtCore/QMutex>

namespace {
struct LookupState {
    QMutex mutex;
    CGenData::MessageLookup lookup;
};
LookupState& TheLookup()
{
    static LookupState s;
    return s;
}

bool BeginsWith(const CString& text, const char* word)
{
    return text.qt().startsWith(QLatin1String(word), Qt::CaseSensitive);
}

// The session's catalogue; a general message's prompt also passes the catalogue hook of the
// data classes (tests replace it).
CGenData::MSG_REC DefaultLookup(UINT number, const CString& defaultText, const CString& group)
{
    CGenData::MSG_REC rec = CTVSession::m_GenMsgs.GetMessageStr(number, defaultText, group);
    if (group.qt().trimmed().compare(QLatin1String("GENERAL"), Qt::CaseInsensitive) == 0)
        rec.strPrompt = tv::data::CatalogueText(static_cast<int>(number), rec.strPrompt);
    return rec;
}

CGenData::MSG_REC Lookup(UINT number, const CString& defaultText, const CString& group)
{
    CGenData::MessageLookup lookup;
    {
        QMutexLocker lock(&TheLookup().mutex);
        lookup = TheLookup().lookup;
    }
    return lookup ? lookup(number, defaultText, group) : DefaultLookup(number, defaultText, group);
}
} // namespace

void CGenData::SetMessageLookup(MessageLookup lookup)
{
    QMutexLocker lock(&TheLookup().mutex);
    TheLookup().lookup = std::move(lookup);
}

CString CGenData::ErrorBoxText(const CString& command, const CString& operation, long code, const CString& description1,
                               const CString& description2, const CString& catalogueText)
{
    CString server;
    CString database;
    if (m_pConnection) {
        server = GetServerName();
        database = GetDatabaseName();
    }
    CString text;
    text.Format(TV_DBERR_BOX_HEAD, server, database, command, operation, static_cast<int>(code));
    text += CString(TV_DBERR_BOX_DESCR1) + description1 + CString("\n");
    text += CString(TV_DBERR_BOX_DESCR2) + description2 + CString("\n");
    text += CString("\n\n") + catalogueText;
    return text;
}

void CGenData::ADOError(const CString& command, const CString& operation, const _com_error* error)
{
    const HRESULT code = error ? error->Error() : E_POINTER;
    const CString description = error ? CString(error->Description().qt()) : CString();
    const CString message = error ? error->ErrorMessage() : CString();
    CString catalogueText;
    if (code == AdoHr::IntegrityViolation) {
        if (BeginsWith(description, "UPDATE"))
            catalogueText = Lookup(IDM_DATA_CODE_NOT_FOUND, CString(TV_MSG178_DEFAULT), CString("GENERAL")).strPrompt;
        else if (BeginsWith(description, "DELETE"))
            catalogueText = Lookup(IDM_DATA_CODE_IN_USE, CString(TV_MSG179_DEFAULT), CString("GENERAL")).strPrompt;
        else if (BeginsWith(description, "INSERT"))
            catalogueText = Lookup(IDM_DATA_CODE_NOT_FOUND, CString(TV_MSG178_DEFAULT), CString("GENERAL")).strPrompt;
    }
    m_strErrorText = description;
    m_strErrorCommand = command;
    m_dwErrorCode = static_cast<DWORD>(code);
    if (!m_bShowErrors)
        return;
    tv::data::ShowMessageBox(ErrorBoxText(command, operation, code, description, message, catalogueText), MB_OK | MB_ICONWARNING);
}

void CGenData::ADOError(const CString& command, const CString& operation, unsigned int code, const _bstr_t& description1, const CString& description2)
{
    if (!m_bShowErrors)
        return;
    const CString text = ErrorBoxText(command, operation, static_cast<long>(code), CString(description1.qt()), description2, CString());
    tv::data::ShowMessageBox(text, MB_OK | MB_ICONWARNING);
}

void CGenData::Report(const CString& command, const CString& operation, const _com_error& error)
{
    m_strLastOperation = operation;
    const CString op = m_strLastOperation;
    ADOError(command, op, &error);
}

CString CGenData::GetComError(const _com_error& error)
{
    CString text;
    text.Format("HRESULT: 0x%08lx; Error: %s", static_cast<unsigned long>(static_cast<DWORD>(error.Error())), error.ErrorMessage());
    const QString source = error.Source().qt();
    const QString description = error.Description().qt();
    if (source.isEmpty() && description.isEmpty())
        return text;
    CString extended;
    extended.Format("%s\nSource: %s\nDescription: %s", text, CString(source), CString(description));
    return extended;
}

CGenData::MSG_REC CGenData::GetMessageStr(UINT number, const CString& defaultText)
{
    return Lookup(number, defaultText, m_strMsgGroup);
}

BOOL CGenData::LoadMsgs(int, const CString&, const CString& group)
{
    SetMsgGroup(group);
    return TRUE;
}

BOOL CGenData::LoadMsgs(const CString&, const CString& group)
{
    SetMsgGroup(group);
    return TRUE;
}

void CGenData::ADOErrorBRVCategory(unsigned long code, CString description, CString&, CString& out2, int&)
{
    UINT number = 0;
    if (code == static_cast<unsigned long>(static_cast<DWORD>(AdoHr::IntegrityViolation)))
        number = (BeginsWith(description, "UPDATE") || BeginsWith(description, "INSERT")) ? 857 : 860;
    else if (code == 0xFFFFFFFFul)
        number = 859;
    else
        return;
    out2 = Lookup(number, CString(), CString("GENERAL")).strStatus;
}

void CGenData::LogValue(const CString&, const CString&, const CString&, int)
{
}
