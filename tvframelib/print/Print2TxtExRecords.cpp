// The grouped report's record lines, group changes and totals.
//
// The engine's record loop calls PrintLine once per record and once more with TRUE after the
// last one. Per record: the group key is read and compared with the previous group's
// (GroupChanged), the derived class hears of a change (PreviousRecordTasks for the group that
// ended, ThisRecordTasks for the one that starts), each column is read, handed to the value
// hooks, totalled and aligned, and EndRecord may change or drop the line. The closing call
// ends the last group (PreviousRecordTasks(0)) and prints the grand totals.
#include "tvframelib/print/Print2TxtEx.h"

#include "tvframelib/core/StringEx.h"

#include <algorithm>

void CPrint2TxtEx::InitGroup()
{
    if (m_strGroupFields.IsEmpty()) {
        m_bGrouping = FALSE;
        return;
    }
    CString fields = m_strGroupFields;
    fields.Remove(u' ');
    m_lstGroupFields.RemoveAll();
    CStringEx::GetKoma(fields, m_lstGroupFields, CString(","));
    m_keyPrevious = GROUP_KEY();
    m_keyPrevious.nCount = static_cast<int>(m_lstGroupFields.GetCount());
    for (int i = 0; i < m_keyPrevious.nCount; ++i)
        m_keyPrevious.lstValues.AddTail(CString());
}

BOOL CPrint2TxtEx::GetGroupingValues(GROUP_KEY* key)
{
    key->lstValues.RemoveAll();
    key->nCount = 0;
    POSITION pos = m_lstGroupFields.GetHeadPosition();
    for (; pos && key->nCount < m_keyPrevious.nCount; ++key->nCount)
        key->lstValues.AddTail(CStringEx::RTrim(m_GenData.GetStrField(m_lstGroupFields.GetNext(pos))));
    return TRUE;
}

int CPrint2TxtEx::GroupChanged(GROUP_KEY& current, GROUP_KEY& previous)
{
    int level = 0;
    bool changed = false;
    POSITION now = current.lstValues.GetHeadPosition();
    POSITION before = previous.lstValues.GetHeadPosition();
    while (now && before && !changed) {
        changed = current.lstValues.GetNext(now) != previous.lstValues.GetNext(before);
        if (!changed)
            ++level;
    }
    if (changed)
        previous = current;
    if (m_bFirstRecord)
        return 0;
    return changed ? level : -1;
}

BOOL CPrint2TxtEx::PrintLine(int bLast)
{
    if (bLast) {
        PreviousRecordTasks(0);
        return PrintTotals();
    }
    if (m_bStop)
        return FALSE;
    int level = -1;
    if (m_bGrouping) {
        GetGroupingValues(&m_keyCurrent);
        level = GroupChanged(m_keyCurrent, m_keyPrevious);
        if (level >= 0) {
            if (!m_bFirstRecord)
                PreviousRecordTasks(level);
            ThisRecordTasks(level);
        }
    }
    m_strExtra.Empty();
    m_bFirstRecord = FALSE;

    CString line;
    int position = 0;
    POSITION field = m_lstFields.GetHeadPosition();
    for (POSITION pos = m_lstFldParams.GetHeadPosition(); pos && field; ++position) {
        m_fldCurrent = m_lstFldParams.GetNext(pos);
        JoinColumn(line, ColumnText(m_lstFields.GetNext(field), m_fldCurrent, position), m_fldCurrent.nLength);
    }
    if (!EndRecord(level, line))
        return TRUE;
    if (!WriteLine(line, m_strExtra, TRUE))
        return FALSE;
    return AfterEndRecord();
}

CString CPrint2TxtEx::ColumnText(const CString& field, const FLDPARAM& fld, int position)
{
    CString text;
    if (!BeforeGetField(field, text))
        return text;
    const BOOL present = m_GenData.IsFieldExist(field);
    switch (fld.nFldType) {
    case FLD_DOUBLE: {
        double number = present ? m_GenData.GetDblField(field, 8) : 0.0;
        OnGetValue(field, number);
        if (fld.bInTotals && position < kMaxTotals) {
            m_cntLine.dValues[position] = number;
            m_cntLine.nCount = 1;
            m_cntTotals.dValues[position] += number;
            ++m_cntTotals.nCount;
        }
        if (number != 0 || !fld.bEmptyOnZero)
            text = CStringEx::PadR(CStringEx::AllTrim(CStringEx::Transform(number, fld.strPrintPicture, TRUE, TRUE)), fld.nLength);
        break;
    }
    case FLD_DATE: {
        SYSTEMTIME date = {};
        if (present)
            date = m_GenData.GetDateField(field);
        OnGetValue(field, date);
        text = m_date.DTOC(date, 0);
        break;
    }
    default:
        if (present)
            text = m_GenData.GetStrField(field);
        OnGetValue(field, text);
        break;
    }
    switch (fld.nAlign) {
    case 0: return CStringEx::PadL(text, fld.nLength);
    case 1: return CStringEx::PadC(text, fld.nLength);
    case 2: return CStringEx::PadR(text, fld.nLength);
    default: return text;
    }
}

// ---- totals ----

BOOL CPrint2TxtEx::PrintTotals() { return PrintPosAxiSums(m_cntTotals, CString(), '='); }

void CPrint2TxtEx::AddTotalValues(const COUNTERS_POS_AXI& add, COUNTERS_POS_AXI& to)
{
    const int columns = std::min(static_cast<int>(m_lstFldParams.GetCount()), kMaxTotals);
    for (int p = 0; p < columns; ++p)
        to.dValues[p] += add.dValues[p];
    to.nCount += add.nCount;
}

BOOL CPrint2TxtEx::PrintPosAxiSums(const COUNTERS_POS_AXI& counters, CString label, char fill)
{
    CString rule, sums;
    // The label takes the leading columns up to the first one in totals: as wide as the line
    // of their blank pieces with the separators between them.
    int labelWidth = -1;
    int position = 0;
    for (POSITION pos = m_lstFldParams.GetHeadPosition(); pos; ++position) {
        const FLDPARAM& fld = m_lstFldParams.GetNext(pos);
        const int length = fld.nLength;
        const bool totalled = fld.bInTotals && position < kMaxTotals;
        if (!totalled) {
            JoinColumn(rule, CStringEx::Space(length), length);
            JoinColumn(sums, CStringEx::Space(length), length);
            continue;
        }
        if (labelWidth < 0)
            labelWidth = sums.GetLength();
        JoinColumn(rule, CStringEx::Replicate(CString(QString(QChar::fromLatin1(fill))), length), length);
        const CString value = CStringEx::Transform(counters.dValues[position], fld.strPrintPicture, TRUE, TRUE);
        JoinColumn(sums, CStringEx::PadR(CStringEx::AllTrim(value), length), length);
    }
    if (labelWidth < 0)
        labelWidth = sums.GetLength();
    if (counters.nCount < 2)
        return TRUE;
    if (fill != ' ') {
        m_nXLSLineType = 4;
        if (!WriteLine(rule, CString(), FALSE))
            return FALSE;
    }
    if (sums.GetLength() >= labelWidth)
        sums = CStringEx::PadR(label, labelWidth) + sums.Mid(labelWidth);
    m_nXLSLineType = 5;
    const BOOL written = WriteLine(sums, CString(), FALSE);
    m_nXLSLineType = 3;
    return written;
}
