// The code-entry field bound to a table: queries, the check, prefix completion and descriptions.
#include "tvframelib/params/ADOGetPrmEditCtrl.h"

#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/lists/GLListCtrl.h"
#include "tvframelib/data/ADOCommand.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/frame/MDIDialog.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CADOGetPrmEditCtrl, CGetPrmEditCtrl)

namespace {

constexpr long kLongestDigits = 9; // a number of up to nine digits fits a 32-bit key

bool IsNumber(const CString& text)
{
    if (text.IsEmpty() || text.GetLength() > kLongestDigits)
        return false;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

// The codes of `entry` split at `separator` (right-trimmed), or the entry alone.
std::vector<CString> SplitCodes(const CString& entry, const CString& separator)
{
    std::vector<CString> codes;
    if (separator.IsEmpty() || entry.Find(separator) < 0) {
        codes.push_back(entry);
        return codes;
    }
    int start = 0;
    for (;;) {
        const int at = entry.Find(separator, start);
        codes.push_back(CStringEx::RTrim(entry.Mid(start, at < 0 ? entry.GetLength() - start : at - start)));
        if (at < 0)
            return codes;
        start = at + separator.GetLength();
    }
}

bool SameCode(const CString& a, const CString& b)
{
    return CStringEx::RTrim(a).CompareNoCase(CStringEx::RTrim(b)) == 0;
}

// Replaces the first `marker` in `sql` by `replacement`; FALSE when there is none.
bool ReplaceFirst(CString& sql, const char* marker, const CString& replacement)
{
    const int at = sql.Find(marker);
    if (at < 0)
        return false;
    sql = sql.Left(at) + replacement + sql.Mid(at + static_cast<int>(strlen(marker)));
    return true;
}

} // namespace

CADOGetPrmEditCtrl::CADOGetPrmEditCtrl()
{
    m_bBoundFixed = FALSE;
    m_strOldValue.Empty();
}

CADOGetPrmEditCtrl::~CADOGetPrmEditCtrl()
{
    m_pConnection.Release();
    if (GetSafeHwnd())
        DestroyWindow();
}

CADOGetPrmEditCtrl& CADOGetPrmEditCtrl::operator=(const CADOGetPrmEditCtrl& other)
{
    if (this == &other)
        return *this;
    CGetPrmEditCtrl::operator=(other);
    m_pConnection = other.m_pConnection;
    m_strCheckSQL = other.m_strCheckSQL;
    m_strBrowseSQL = other.m_strBrowseSQL;
    m_bBoundFixed = other.m_bBoundFixed;
    m_strNextValue = other.m_strNextValue;
    m_strPrevValue = other.m_strPrevValue;
    m_strOldValue = other.m_strOldValue;
    m_bBufMode = other.m_bBufMode;
    m_nLikeMode = other.m_nLikeMode;
    return *this;
}

// ---- queries ------------------------------------------------------------------------------------------

CString CPrmQuery::LiteralText(BOOL numericKey) const
{
    CString out;
    size_t next = 0;
    bool quoted = false;
    for (int i = 0; i < sql.GetLength(); ++i) {
        const TCHAR c = sql[i];
        if (c == u'\'')
            quoted = !quoted;
        if (c != u'?' || quoted || next >= values.size()) {
            out += c;
            continue;
        }
        const CString value = CStringEx::AllTrim(values[next++]);
        if (!numericKey)
            out += "'" + CStringEx::Cnv2SQL(values[next - 1]) + "'";
        else if (IsNumber(value))
            out += value;
        else
            out += "NULL";
    }
    return out;
}

CPrmQuery CADOGetPrmEditCtrl::FormatSQL(const CString& sqlTemplate, BOOL exact)
{
    CPrmQuery query;
    // In list mode the key is the field of the list's search column.
    CString keyField = m_strFldName;
    bool decimalKey = false;
    if (m_pList) {
        const int column = m_pList->GetOrderColumn();
        const CString field = m_pList->m_Columns.GetColField(column);
        if (!field.IsEmpty())
            keyField = field;
        decimalKey = m_pList->m_Columns.GetColFldType(column) == adDouble;
    }
    CString sql = FormatSQLVars(sqlTemplate, keyField);
    CString code = GetEditText();
    if (!m_strWildcard.IsEmpty() && code == m_strWildcard)
        code.Empty();
    code = CStringEx::RTrim(code);
    if (decimalKey) {
        // The Greek thousands point goes and the decimal comma becomes SQL's decimal point.
        code.Remove(u'.');
        code.Replace(u',', u'.');
    }

    // The bound field's name is the program's; its value is bound like the code.
    const bool hasBoundField = sql.Find(PRM_SQL_BFIELD) >= 0;
    sql.Replace(CString(PRM_SQL_BFIELD), m_strBoundField);
    const bool keyIsBound = m_strFldName.CompareNoCase(m_strBoundField) == 0;
    CString boundValue;
    if (m_bBoundFixed)
        boundValue = (keyIsBound || !hasBoundField) ? code : m_strBoundValue;
    else
        boundValue = keyIsBound ? code : m_strBoundValue;
    sql.Replace(CString(PRM_SQL_KFIELD), keyField);
    if (m_pList && !exact && code.IsEmpty()) {
        // An empty prefix in list mode also finds the rows whose search field is empty (NULL).
        static const QRegularExpression likeValue(QStringLiteral("([^\\s(]+)\\s+LIKE\\s+" PRM_SQL_VALUE),
                                                  QRegularExpression::CaseInsensitiveOption);
        QString text = sql;
        text.replace(likeValue, QStringLiteral("(\\1 LIKE " PRM_SQL_VALUE " OR \\1 IS NULL)"));
        sql = CString(text);
    }

    // Values in the order of their markers in the text.
    std::vector<std::pair<int, bool>> marks; // position, is the bound value
    for (int at = sql.Find(PRM_SQL_VALUE); at >= 0; at = sql.Find(PRM_SQL_VALUE, at + 1))
        marks.emplace_back(at, false);
    for (int at = sql.Find(PRM_SQL_BVALUE); at >= 0; at = sql.Find(PRM_SQL_BVALUE, at + 1))
        marks.emplace_back(at, true);
    std::sort(marks.begin(), marks.end());
    const auto valueMarks = std::count_if(marks.begin(), marks.end(), [](const auto& m) { return !m.second; });

    if (!m_pList && valueMarks > 1 && code.IsEmpty()) {
        // Every row: the text up to its first marker and a condition that always holds.
        const int first = marks.empty() ? sql.GetLength() : marks.front().first;
        query.sql = sql.Left(first) + "1=1";
        return query;
    }

    for (const auto& [position, bound] : marks) {
        (void)position;
        if (bound) {
            ReplaceFirst(sql, PRM_SQL_BVALUE, CString("?"));
            query.values.push_back(boundValue);
            continue;
        }
        std::vector<CString> values;
        if (exact) {
            values = SplitCodes(code, m_strSeparator);
        } else if (m_bNumericKey) {
            values.push_back(code);
        } else if (CheckMultiCodeInput()) {
            values.push_back(CString("%"));
        } else if (m_nLikeMode == 1 && !code.IsEmpty()) {
            values.push_back(CStringEx::CnvSQLLikeIgnoreKeyb(code));
        } else {
            values.push_back(code + "%");
        }
        CString list;
        for (CString& v : values) {
            if (m_bNumericKey && !IsNumber(CStringEx::AllTrim(v)))
                query.matchesNothing = true;
            list += list.IsEmpty() ? "?" : ",?";
            query.values.push_back(v);
        }
        ReplaceFirst(sql, PRM_SQL_VALUE, list);
    }
    query.sql = sql;
    return query;
}

BOOL CADOGetPrmEditCtrl::OpenQuery(CGenData& data, const CPrmQuery& query)
{
    if (!m_pConnection || query.matchesNothing)
        return FALSE;
    data.SetConnectionPtr(m_pConnection);
    CString sql = query.sql;
    if (m_bStoredProc) {
        sql.Replace(CString("("), CString());
        sql.Replace(CString(")"), CString());
    }
    data.ConvertSqlCmd(sql);
    CADOCommand command(sql, m_bStoredProc ? adCmdStoredProc : adCmdText);
    command.SetConnection(m_pConnection);
    int index = 0;
    for (const CString& value : query.values) {
        CString name;
        name.Format("P%d", ++index);
        const BOOL added = m_bNumericKey && IsNumber(CStringEx::AllTrim(value))
                               ? command.AddParameter(name, adInteger, adParamInput, 4, atol(CStringEx::AllTrim(value).toStdString().c_str()))
                               : command.AddParameter(name, adVarChar, adParamInput, std::max(1, value.GetLength()), value);
        if (!added)
            return FALSE;
    }
    return data.ADOOpenCommandRecordset(&command);
}

int CADOGetPrmEditCtrl::GetRecs(CGenData& rows)
{
    if (m_strBrowseSQL.IsEmpty())
        return m_pList ? 1 : 0;
    const CPrmQuery query = FormatSQL(m_strCountSQL.IsEmpty() ? m_strBrowseSQL : m_strCountSQL, FALSE);
    if (!OpenQuery(rows, query))
        return 0;
    int count = 0;
    while (count < 2 && !rows.IsRecSetEmpty() && !rows.ADOIsEOF()) {
        ++count;
        if (count < 2)
            rows.ADOMoveNext();
    }
    if (count > 0) {
        // Back on the first row: callers read it when it is the only one.
        rows.ADOMoveFirst();
    }
    return count;
}

// ---- the check ----------------------------------------------------------------------------------------

BOOL CADOGetPrmEditCtrl::Validate()
{
    m_bValidating = TRUE;
    const CString entry = GetEditText();
    if (!m_bBufMode)
        m_bForceCheck = TRUE;
    CWnd* parent = GetParent();
    auto report = [&](BOOL& result) {
        if (parent)
            parent->SendMessage(WM_PRM_VALIDATED, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&result));
    };

    if (entry.CompareNoCase(m_strLastValid) == 0 && !m_bForceCheck) {
        m_bValidated = TRUE;
        report(m_bValidated);
        m_bValidating = FALSE;
        PutPer2NextCtrl(m_strNextValue);
        PutPer2PrevCtrl(m_strPrevValue);
        return m_bValidated;
    }
    m_strLastValid = CString(static_cast<TCHAR>(255), 1);
    m_bForceCheck = FALSE;

    const CString wildcard = CStringEx::AllTrim(m_strWildcard);
    const CString trimmed = CStringEx::AllTrim(entry);
    if ((!wildcard.IsEmpty() && trimmed.Find(wildcard) >= 0) || (m_bEmptyValid && trimmed.IsEmpty())) {
        m_bValidated = TRUE;
        m_strOldValue = entry;
        ClearPerigr();
        report(m_bValidated);
        m_bValidating = FALSE;
        return m_bValidated;
    }

    CPrmQuery query = FormatSQL(m_strCheckSQL, TRUE);
    const bool boundCondition = !m_bStoredProc && m_strSeparator.IsEmpty() && !m_strBoundField.IsEmpty() &&
                                m_strFldName.CompareNoCase(m_strBoundField) != 0 && m_bBoundFixed;
    if (boundCondition) {
        query.sql += CString(" AND ") + m_strBoundField + " = ?";
        query.values.push_back(m_strBoundValue);
    }

    BOOL result = FALSE;
    CGenData data;
    if (OpenQuery(data, query)) {
        if (m_strSeparator.IsEmpty()) {
            for (; !data.IsRecSetEmpty() && !data.ADOIsEOF(); data.ADOMoveNext()) {
                const CString compared = m_bBoundFixed ? m_strBoundValue : entry;
                const CString field = m_bBoundFixed ? m_strBoundField : m_strFldName;
                if (!SameCode(compared, data.GetStrField(field)))
                    continue;
                result = TRUE;
                if (parent)
                    parent->SendMessage(WM_PRM_ROWFOUND, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&data));
                PutPerigr(&data);
                if (auto* next = dynamic_cast<CADOGetPrmEditCtrl*>(m_pNextCtrl)) {
                    m_strNextValue = data.GetStrField(next->GetFldName());
                    next->m_strPrevValue = compared;
                    PutPer2NextCtrl(m_strNextValue);
                }
                if (auto* prev = dynamic_cast<CADOGetPrmEditCtrl*>(m_pPrevCtrl)) {
                    m_strPrevValue = data.GetStrField(prev->GetFldName());
                    PutPer2PrevCtrl(m_strPrevValue);
                }
                break;
            }
        } else {
            std::vector<CString> codes = SplitCodes(entry, m_strSeparator);
            const size_t entered = codes.size();
            int rows = 0;
            for (; !data.IsRecSetEmpty() && !data.ADOIsEOF(); data.ADOMoveNext())
                ++rows;
            if (static_cast<size_t>(rows) >= entered && rows > 0) {
                data.ADOMoveFirst();
                for (; !data.ADOIsEOF() && !codes.empty(); data.ADOMoveNext()) {
                    const CString key = data.GetStrField(m_strFldName);
                    const auto it = std::find_if(codes.begin(), codes.end(), [&](const CString& c) { return SameCode(c, key); });
                    if (it == codes.end())
                        continue;
                    if (parent)
                        parent->SendMessage(WM_PRM_ROWFOUND, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&data));
                    if (it == codes.begin()) {
                        if (entered == 1)
                            PutPerigr(&data);
                        else
                            ClearPerigr();
                    }
                    codes.erase(it);
                }
                result = codes.empty();
            }
        }
        data.ADOCloseRecordset();
    }

    report(result);
    m_bValidated = result;
    if (result) {
        m_strLastValid = entry;
        m_strOldValue = entry;
    }
    m_bValidating = FALSE;
    return m_bValidated;
}

// ---- the description and the chain ----------------------------------------------------------------------

namespace {

void ShowDescription(CWnd* parent, UINT id, const CString& text)
{
    if (!parent || !id)
        return;
    if (auto* dialog = dynamic_cast<CMDIDialog*>(parent)) {
        dialog->SetControlText(static_cast<int>(id), text, FALSE);
        return;
    }
    parent->SetDlgItemText(static_cast<int>(id), text);
}

} // namespace

void CADOGetPrmEditCtrl::PutPerigr(CGenData* row)
{
    if (!m_nDescrCtrl || !row)
        return;
    CString text;
    if (!m_strFldPerigr.IsEmpty()) {
        if (row->GetFieldType(m_strFldPerigr) == adDBTimeStamp) {
            const CString ansi = row->GetDateAnsiField(m_strFldPerigr);
            if (!ansi.IsEmpty() && ansi != "00000000")
                text = CGRDate().AnsiToDate(ansi);
        } else {
            text = row->GetStrField(m_strFldPerigr);
        }
    }
    ShowDescription(GetParent(), m_nDescrCtrl, text);
}

void CADOGetPrmEditCtrl::ClearPerigr()
{
    ShowDescription(GetParent(), m_nDescrCtrl, CString());
    if (m_pNextCtrl)
        m_pNextCtrl->SetWindowTextA(CString());
}

void CADOGetPrmEditCtrl::HandValueTo(CGetPrmEditCtrl* neighbour, bool next, const CString& value)
{
    auto* other = dynamic_cast<CADOGetPrmEditCtrl*>(neighbour);
    if (!other)
        return;
    // The neighbour's link back and its empty-valid flag are off while it checks the value, so
    // that its check does not hand the value back to this field.
    CGetPrmEditCtrl*& link = next ? other->m_pPrevCtrl : other->m_pNextCtrl;
    CGetPrmEditCtrl* const saved = link;
    const BOOL emptyValid = other->m_bEmptyValid;
    link = nullptr;
    other->m_bEmptyValid = FALSE;
    other->m_strBoundValue = m_strBoundValue;
    if (!other->GetFldName().IsEmpty())
        other->SetWindowTextA(value);
    link = saved;
    other->m_bEmptyValid = emptyValid;
}

void CADOGetPrmEditCtrl::PutPer2NextCtrl(const CString& value)
{
    HandValueTo(m_pNextCtrl, true, value);
}

void CADOGetPrmEditCtrl::PutPer2PrevCtrl(const CString& value)
{
    HandValueTo(m_pPrevCtrl, false, value);
}

// ---- leaving ------------------------------------------------------------------------------------------

void CADOGetPrmEditCtrl::ForceCheckAndMove()
{
    m_bForceCheck = TRUE;
    if (Validate())
        MoveOut();
    else
        SelectWhole();
}

void CADOGetPrmEditCtrl::RestoreOld()
{
    if (m_bRestoreOld)
        SetEditText(m_strOldValue);
}

void CADOGetPrmEditCtrl::SelectWhole()
{
    if (!GetSafeHwnd())
        return;
    SetSel(0, -1); // the caret goes to the end of the selection, in view
}

CString CADOGetPrmEditCtrl::ChooseBoundValue(const CString& entry) const
{
    if (m_bBoundFromText || !m_bBoundFixed)
        return entry;
    if (m_pPrevCtrl) {
        if (!m_pPrevCtrl->m_bBoundFixed)
            return m_pPrevCtrl->m_strBoundValue;
        if (m_pPrevCtrl->m_pPrevCtrl && !m_pPrevCtrl->m_pPrevCtrl->m_bBoundFixed)
            return m_pPrevCtrl->m_pPrevCtrl->m_strBoundValue;
        return m_strBoundValue;
    }
    if (m_pNextCtrl && !m_pNextCtrl->m_bBoundFixed)
        return m_pNextCtrl->m_strBoundValue;
    return m_strBoundValue;
}

void CADOGetPrmEditCtrl::CheckValueNoList()
{
    CheckValueNoListSteps(true);
}

void CADOGetPrmEditCtrl::CheckValueNoListOld()
{
    CheckValueNoListSteps(false);
}

void CADOGetPrmEditCtrl::CheckValueNoListSteps(bool completePrefix)
{
    const CString entry = GetEditText();
    CWnd* parent = GetParent();

    if (completePrefix && m_strSeparator.IsEmpty()) {
        CGenData rows;
        if (GetRecs(rows) == 1) {
            m_strBoundValue = rows.GetStrField(m_strBoundField.IsEmpty() ? m_strFldName : m_strBoundField);
            SetEditText(CStringEx::RTrim(rows.GetStrField(m_strFldName)));
            m_bForceCheck = TRUE;
            rows.ADOCloseRecordset();
            if (Validate()) {
                MoveOut();
                return;
            }
        } else {
            rows.ADOCloseRecordset();
        }
    }

    const CString bound = ChooseBoundValue(GetEditText());
    if (m_bBoundFixed)
        m_strBoundValue = bound;
    bool reported = false;
    bool shown = false;
    auto notValid = [&] {
        const LRESULT taken = parent ? parent->SendMessage(WM_PRM_NOTVALID, reinterpret_cast<WPARAM>(GetSafeHwnd()), 0) : 0;
        if (!taken) {
            if (m_strSeparator.IsEmpty())
                SetEditText(CString());
            NoRecsMsg(0);
            shown = true;
        }
        reported = true;
    };
    const CString current = CStringEx::RTrim(GetEditText());
    const bool complete = (m_nLimitText && current.GetLength() == static_cast<int>(m_nLimitText)) || !m_strSeparator.IsEmpty();
    if (complete && (!m_bBoundFixed || !m_strBoundValue.IsEmpty())) {
        m_bForceCheck = TRUE;
        if (Validate()) {
            MoveOut();
            return;
        }
        notValid();
    }

    // Typing further into a full field must not jump on while the lookup decides.
    const BOOL autoEnter = m_bAutoEnter;
    m_bAutoEnter = FALSE;
    CGenData rows;
    const int count = GetRecs(rows);
    if (count == 0) {
        if (!reported)
            notValid();
        if (parent)
            parent->SendMessage(WM_PRM_NOPREFIX, reinterpret_cast<WPARAM>(GetSafeHwnd()), 0);
    } else if (count == 1) {
        if (m_bBoundFixed && !m_strBoundField.IsEmpty())
            m_strBoundValue = rows.GetStrField(m_strBoundField);
        SetEditText(CStringEx::RTrim(rows.GetStrField(m_strFldName)));
        rows.ADOCloseRecordset();
        ForceCheckAndMove();
        m_bAutoEnter = autoEnter;
        return;
    }
    rows.ADOCloseRecordset();
    if (shown) {
        RestoreOld();
    } else if (!ExecuteBrowse(0)) {
        RestoreOld();
    } else {
        ForceCheckAndMove();
    }
    (void)entry;
    m_bAutoEnter = autoEnter;
}

void CADOGetPrmEditCtrl::CheckValueList()
{
    CGenData rows;
    const int count = GetRecs(rows);
    rows.ADOCloseRecordset();
    if (count == 0) {
        NoRecsMsg(0);
        return;
    }
    if (count == 1 && !m_bMultiCode) {
        ActionList();
        return;
    }
    if (ExecuteBrowse(1))
        ActionList();
}

void CADOGetPrmEditCtrl::ActionNoList(UINT ctrl)
{
    const BOOL emptyValid = m_bEmptyValid;
    if (m_pNextCtrl && emptyValid)
        m_bValidated = TRUE;
    if (m_pNextCtrl && !ctrl && m_pNextCtrl->IsWindowEnabled()) {
        Move2NextCtrl();
    } else if (!m_pNextCtrl && emptyValid) {
        m_bValidated = TRUE;
        MoveOut();
    } else {
        CGenData rows;
        const int count = GetRecs(rows);
        rows.ADOCloseRecordset();
        if (count == 1) {
            m_bForceCheck = TRUE;
            if (Validate())
                MoveOut();
        } else if (ExecuteBrowse(0)) {
            m_bForceCheck = TRUE;
            if (Validate())
                MoveOut();
        }
    }
    m_bEmptyValid = emptyValid;
}
