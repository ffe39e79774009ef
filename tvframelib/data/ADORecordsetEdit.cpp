// CADORecordset: row edits (AddNew, Update, Delete, DeleteAll, CancelUpdate) and the XML
// persistence (SaveAsXML, OpenXML).
//
// A failed AddNew or Update keeps the row's pending changes: the caller may mend a value and
// call Update again, or drop them with CancelUpdate. (Cancelling them on failure would throw
// away what the user typed because of one bad value.)
#include "tvframelib/data/ADORecordset.h"

namespace {
CString PathOp(const char* what, const char* path)
{
    CString op;
    op.Format("%s(%s)", what, path ? path : "");
    return op;
}
} // namespace

BOOL CADORecordset::AddNew()
{
    try {
        return m_pAdoRecordset->AddNew() == S_OK ? TRUE : FALSE;
    } catch (const _com_error& e) {
        ADOError(CString("AddNew()"), CString("CADORecordset::AddNew"), &e);
        return FALSE;
    }
}

BOOL CADORecordset::Update()
{
    try {
        return m_pAdoRecordset->Update() == S_OK ? TRUE : FALSE;
    } catch (const _com_error& e) {
        ADOError(CString("Update()"), CString("CADORecordset::Update"), &e);
        return FALSE;
    }
}

BOOL CADORecordset::Delete()
{
    if (!m_pAdoRecordset)
        return FALSE;
    try {
        if (m_pAdoRecordset->Delete(adAffectCurrent) != S_OK)
            return FALSE;
    } catch (const _com_error& e) {
        ADOError(CString("Delete()"), CString("CADORecordset::Delete"), &e);
        return FALSE;
    }
    return Update() ? TRUE : FALSE;
}

BOOL CADORecordset::DeleteAll()
{
    if (!m_pAdoRecordset)
        return FALSE;
    if (m_pAdoRecordset->GetBOF() && m_pAdoRecordset->GetEOF())
        return TRUE;  // no rows
    m_pAdoRecordset->MoveFirst();
    while (!m_pAdoRecordset->GetEOF()) {
        if (!Delete())
            return FALSE;
        m_pAdoRecordset->MoveNext();
    }
    return TRUE;
}

void CADORecordset::CancelUpdate()
{
    try {
        m_pAdoRecordset->CancelUpdate();
    } catch (const _com_error& e) {
        ADOError(CString("CancelUpdate()"), CString("CADORecordset::CancelUpdate"), &e);
    }
}

BOOL CADORecordset::SaveAsXML(const char* path)
{
    try {
        return m_pAdoRecordset->Save(_variant_t(QString::fromUtf8(path ? path : "")), adPersistXML) == S_OK ? TRUE : FALSE;
    } catch (const _com_error& e) {
        ADOError(PathOp("SaveAsXML", path), CString("CADORecordset::SaveAsXML"), &e);
        return FALSE;
    }
}

BOOL CADORecordset::OpenXML(const char* path)
{
    if (IsOpen())
        Close();
    try {
        const HRESULT hr = m_pAdoRecordset->Open(_variant_t(QString::fromUtf8(path ? path : "")), _variant_t("Provider=MSPersist;"), adOpenForwardOnly,
                                                 adLockOptimistic, adCmdFile);
        return hr == S_OK ? TRUE : FALSE;
    } catch (const _com_error& e) {
        ADOError(PathOp("OpenXML", path), CString("CADORecordset::OpenXML"), &e);
        return FALSE;
    }
}
