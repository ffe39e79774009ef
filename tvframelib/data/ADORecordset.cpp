// CADORecordset: construction, opening, navigation, paging, bookmarks, count, sort and the error
// report (field reading: ADORecordsetFields.cpp).
#include "tvframelib/data/ADORecordset.h"

#include "tvframelib/data/ADODatabase.h"
#include "tvframelib/data/DataIds.h"
#include "tvframelib/data/DataUi.h"
#include "tvframelib/data/GenData.h"

CADORecordset::CADORecordset()
{
    m_pAdoRecordset.CreateInstance();
    m_pAdoCommand.CreateInstance();
}

CADORecordset::CADORecordset(CADODatabase* database) : CADORecordset()
{
    if (database)
        SetConnection(database->GetActiveConnection());
}

CADORecordset::CADORecordset(const CADORecordset& other) = default;
CADORecordset& CADORecordset::operator=(const CADORecordset& other) = default;

CADORecordset::~CADORecordset()
{
    try {
        Close();
    } catch (...) {
        // a destructor reports nothing
    }
    m_pAdoRecordset.Release();
    m_pAdoCommand.Release();
    m_pAdoConnection.Release();
}

void CADORecordset::SetConnection(_ConnectionPtr connection)
{
    m_pAdoConnection = connection;
    m_eDbKind = CGenData::GetTypeDB(connection);
}

bool CADORecordset::IsReadOnly()
{
    return m_pAdoRecordset->GetLockType() == adLockReadOnly;
}

BOOL CADORecordset::Open(_ConnectionPtr connection, const CString& text, int openKind)
{
    Close();
    if (!text.IsEmpty())
        m_strQueryText = text;
    if (!m_pAdoConnection)
        m_pAdoConnection = connection;
    m_strQueryText.TrimLeft();
    try {
        m_pAdoRecordset->PutCursorType(adOpenStatic);
        m_pAdoRecordset->PutCursorLocation(adUseClient);
        switch (openKind) {
        case openQuery:
        case openUnknown:
            m_pAdoRecordset->Open(_variant_t(m_strQueryText), connection, adOpenStatic, adLockOptimistic, adCmdUnknown);
            break;
        case openTable:
            m_pAdoRecordset->Open(_variant_t(m_strQueryText), connection, adOpenKeyset, adLockOptimistic, adCmdTable);
            break;
        case openStoredProc:
            m_pAdoCommand->PutRefActiveConnection(connection);
            m_pAdoCommand->PutCommandText(_bstr_t(m_strQueryText));
            m_pAdoCommand->PutCommandType(adCmdStoredProc);
            m_pAdoConnection->PutCursorLocation(adUseClient);
            m_pAdoRecordset = m_pAdoCommand->Execute(nullptr, nullptr, adCmdText);
            break;
        default: return FALSE;
        }
    } catch (const _com_error& e) {
        ADOError(m_strQueryText, CString("CADORecordset::Open"), &e);
        return FALSE;
    }
    return (m_pAdoRecordset && m_pAdoRecordset->GetState() != adStateClosed) ? TRUE : FALSE;
}

BOOL CADORecordset::Open(const CString& text, int openKind)
{
    return Open(m_pAdoConnection, text, openKind);
}

BOOL CADORecordset::OpenSchema(int schema, const CString& schemaId)
{
    try {
        _RecordsetPtr rs = schemaId.IsEmpty() ? m_pAdoConnection->OpenSchema(schema)
                                              : m_pAdoConnection->OpenSchema(adSchemaProviderSpecific, vtMissing, _variant_t(schemaId));
        m_pAdoRecordset = rs;
        return TRUE;
    } catch (const _com_error& e) {
        ADOError(schemaId, CString("CADORecordset::OpenSchema"), &e);
        return FALSE;
    }
}

BOOL CADORecordset::Requery()
{
    if (!IsOpen())
        return TRUE;
    try {
        m_pAdoRecordset->Requery(adExecuteRecord);
        return TRUE;
    } catch (const _com_error& e) {
        CString source;
        try {
            const _variant_t s = m_pAdoRecordset->GetSource();
            if (s.vt == VT_BSTR)
                source = CString(s.BstrText());
        } catch (const _com_error&) {
        }
        ADOError(source, CString("Requery"), &e);
        return FALSE;
    }
}

void CADORecordset::Close()
{
    if (!IsOpen())
        return;
    try {
        SetSort(CString());
        m_pAdoRecordset->Close();
    } catch (const _com_error& e) {
        ADOError(CString("Close"), CString("CADORecordset::Close()"), &e);
    }
}

BOOL CADORecordset::IsOpen()
{
    if (!m_pAdoRecordset || !IsConnectionOpen())
        return FALSE;
    return m_pAdoRecordset->GetState() != adStateClosed ? TRUE : FALSE;
}

BOOL CADORecordset::IsEOF() { return m_pAdoRecordset->GetEOF() ? TRUE : FALSE; }
BOOL CADORecordset::IsBOF() { return m_pAdoRecordset->GetBOF() ? TRUE : FALSE; }
void CADORecordset::MoveFirst() { m_pAdoRecordset->MoveFirst(); }
void CADORecordset::MoveNext() { m_pAdoRecordset->MoveNext(); }
void CADORecordset::MovePrevious() { m_pAdoRecordset->MovePrevious(); }
void CADORecordset::MoveLast() { m_pAdoRecordset->MoveLast(); }
long CADORecordset::GetAbsolutePage() { return m_pAdoRecordset->GetAbsolutePage(); }
void CADORecordset::SetAbsolutePage(int page) { m_pAdoRecordset->PutAbsolutePage(page); }
long CADORecordset::GetPageCount() { return m_pAdoRecordset->GetPageCount(); }
long CADORecordset::GetPageSize() { return m_pAdoRecordset->GetPageSize(); }
void CADORecordset::SetPageSize(int size) { m_pAdoRecordset->PutPageSize(size); }
long CADORecordset::GetAbsolutePosition() { return m_pAdoRecordset->GetAbsolutePosition(); }
void CADORecordset::SetAbsolutePosition(int position) { m_pAdoRecordset->PutAbsolutePosition(position); }

void CADORecordset::GetBookmark()
{
    m_varSavedMark = m_pAdoRecordset->GetBookmark();
}

BOOL CADORecordset::SetBookmark()
{
    if (m_varSavedMark.vt == VT_EMPTY)
        return FALSE;
    if (IsReadOnly())
        return TRUE;
    m_pAdoRecordset->PutBookmark(m_varSavedMark);
    return TRUE;
}

DWORD CADORecordset::GetRecordCount()
{
    const long count = m_pAdoRecordset->GetRecordCount();
    if (count != -1)
        return static_cast<DWORD>(count);
    DWORD walked = 0;
    if (!m_pAdoRecordset->GetEOF())
        m_pAdoRecordset->MoveFirst();
    while (!m_pAdoRecordset->GetEOF()) {
        ++walked;
        m_pAdoRecordset->MoveNext();
    }
    if (walked > 0)
        m_pAdoRecordset->MoveFirst();
    return walked;
}

BOOL CADORecordset::SetSort(const CString& sort)
{
    try {
        if (!IsReadOnly())
            m_pAdoRecordset->PutSort(_bstr_t(sort));
        return TRUE;
    } catch (const _com_error& e) {
        CString op;
        op.Format("SetSort(%s)", sort);
        ADOError(op, CString("CADORecordset::SetSort"), &e);
        return FALSE;
    }
}

void CADORecordset::ADOError(const CString& operation, const CString& routine, const _com_error* error)
{
    const HRESULT code = error ? error->Error() : E_FAIL;
    const CString description = error ? CString(error->Description().qt()) : CString();
    const CString meaning = error ? error->ErrorMessage() : CString();
    CString closing = description;
    if (code == AdoHr::IntegrityViolation) {
        const QString& d = description.qt();
        if (d.startsWith(QLatin1String("UPDATE")) || d.startsWith(QLatin1String("INSERT")))
            closing = tv::data::CatalogueText(IDM_DATA_CODE_NOT_FOUND, CString(TV_MSG178_DEFAULT));
        else if (d.startsWith(QLatin1String("DELETE")))
            closing = tv::data::CatalogueText(IDM_DATA_CODE_IN_USE, CString(TV_MSG179_DEFAULT));
    }
    m_strErrorText = description;
    if (m_bShowErrors) {
        CString server;
        CString database;
        if (m_pAdoConnection) {
            try {
                database = CString(m_pAdoConnection->GetDefaultDatabase().qt());
                const QString cs = m_pAdoConnection->GetConnectionString().qt();
                const int at = static_cast<int>(cs.indexOf(QLatin1String("Data Source=")));
                if (at >= 0) {
                    const int start = at + 12;
                    const int end = static_cast<int>(cs.indexOf(u';', start));
                    if (end >= 0)
                        server = CString(cs.mid(start, end - start));
                }
            } catch (const _com_error&) {
            }
        }
        CString text;
        text.Format(TV_DBERR_BOX_HEAD, server, database, operation, routine, static_cast<int>(code));
        text += CString(TV_DBERR_BOX_DESCR1) + description + CString("\n");
        text += CString(TV_DBERR_BOX_DESCR2) + meaning + CString("\n");
        text += CString("\n\n") + closing;
        tv::data::ShowMessageBox(text, MB_OK | MB_ICONWARNING);
    }
    if (m_bThrowErrors)
        throw CADOException(static_cast<long>(code), description);
}
