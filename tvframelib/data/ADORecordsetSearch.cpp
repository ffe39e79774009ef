// CADORecordset: Find, FindFirst, FindNext and SetFilter.
#include "tvframelib/data/ADORecordset.h"

BOOL CADORecordset::Find(const char* criteria, int direction)
{
    m_strFindCriteria = CString(criteria);
    m_nFindDirection = direction;
    if (direction != 1 && direction != -1) {
        m_nFindDirection = 1;
        return FALSE;
    }
    try {
        const bool forward = direction == 1;
        m_pAdoRecordset->Find(_bstr_t(m_strFindCriteria), 0, forward ? adSearchForward : adSearchBackward, _variant_t(_bstr_t(QString())));
        if (forward ? m_pAdoRecordset->GetEOF() : m_pAdoRecordset->GetBOF())
            return FALSE;
        m_varFindMark = m_pAdoRecordset->GetBookmark();
        return TRUE;
    } catch (const _com_error& e) {
        CString op;
        op.Format("Find(%s)", m_strFindCriteria);
        ADOError(op, CString("CADORecordset::Find"), &e);
        return FALSE;
    }
}

BOOL CADORecordset::FindFirst(const char* criteria)
{
    m_pAdoRecordset->MoveFirst();
    return Find(criteria, 1);
}

BOOL CADORecordset::FindNext()
{
    try {
        const bool forward = m_nFindDirection == 1;
        m_pAdoRecordset->Find(_bstr_t(m_strFindCriteria), 1, forward ? adSearchForward : adSearchBackward, m_varFindMark);
        if (forward ? m_pAdoRecordset->GetEOF() : m_pAdoRecordset->GetBOF())
            return FALSE;
        m_varFindMark = m_pAdoRecordset->GetBookmark();
        return TRUE;
    } catch (const _com_error& e) {
        ADOError(CString("FindNext()"), CString("CADORecordset::FindNext"), &e);
        return FALSE;
    }
}

BOOL CADORecordset::SetFilter(const char* criteria)
{
    try {
        if (!IsReadOnly())
            m_pAdoRecordset->PutFilter(_bstr_t(CString(criteria)));
        return TRUE;
    } catch (const _com_error& e) {
        CString op;
        op.Format("SetFilter(%s)", CString(criteria));
        ADOError(op, CString("CADORecordset::SetFilter"), &e);
        return FALSE;
    }
}
