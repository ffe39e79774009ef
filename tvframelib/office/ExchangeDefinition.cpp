/*
 * Reads exchange definitions from dbo.TV_REP_HEAD and dbo.TV_REP_LINES and checks names that are
 * to be written into SQL text. The Open functions leave the recordset on its first row when they
 * return TRUE; the Read functions take the current row without moving, so stepping and closing are
 * left to the caller.
 */
#include "tvframelib/office/ExchangeDefinition.h"

#include "tvframelib/core/StringEx.h"
#include "tvframelib/params/ParamsQuery.h"

namespace tv::office {

BOOL IsYesText(const CString& value)
{
    return CStringEx::AllTrim(value) == CString("1") ? TRUE : FALSE;
}

CString DecodeDelimiter(const CString& code)
{
    // The three codes are Greek capitals; the Latin letters T and K look the same but stand for
    // themselves. A blank needs a code because the trim would remove it. An empty result means
    // fields that follow each other directly, and any other text, such as ";", is the delimiter
    // itself.
    const CString trimmed = CStringEx::RTrim(code);
    if (trimmed == CString("Τ"))
        return CString("\t");
    if (trimmed == CString("Κ"))
        return CString(" ");
    if (trimmed == CString("Π"))
        return CString();
    return trimmed;
}

BOOL IsSqlIdentifier(const CString& name)
{
    const QString& text = name;
    // SQL Server allows names of up to 128 characters. Letters of any alphabet pass the tests
    // below, but blanks, quotes, brackets and dots do not: "ΠΟΣΟ_1" is accepted, "1A" and "A B"
    // are refused.
    if (text.isEmpty() || text.size() > 128)
        return FALSE;
    const QChar first = text.at(0);
    if (!first.isLetter() && first != u'_')
        return FALSE;
    for (const QChar c : text) {
        if (!c.isLetterOrNumber() && c != u'_' && c != u'$' && c != u'#' && c != u'@')
            return FALSE;
    }
    return TRUE;
}

BOOL IsSqlProcedureName(const CString& name)
{
    // Up to three parts allow database.schema.procedure. Splitting keeps empty parts, so an empty
    // name and "db..Load" are both refused by the identifier test.
    const QStringList parts = static_cast<const QString&>(name).split(u'.');
    if (parts.size() > 3)
        return FALSE;
    for (const QString& part : parts)
        if (!IsSqlIdentifier(CString(part)))
            return FALSE;
    return TRUE;
}

CString LineKeyText(double key)
{
    CString text;
    // Writes no decimals and no exponent, so 1042.0 becomes "1042" and converts back to the same
    // number.
    text.Format("%.0f", key);
    return text;
}

namespace {

// Opens `sql` with the code bound; FALSE on an error or without a row.
BOOL OpenWithCode(CGenData& data, _ConnectionPtr connection, const CString& sql, const CString& code)
{
    if (!tv::params::OpenBound(data, connection, sql, {_variant_t(code)}))
        return FALSE;
    return HasRows(data);
}

} // namespace

BOOL HasRows(CGenData& data)
{
    if (!data.IsRecSetEmpty() && !data.ADOIsEOF())
        return TRUE;
    // The empty recordset is closed here, so a caller that gets FALSE has nothing to close.
    data.ADOCloseRecordset();
    return FALSE;
}

BOOL OpenHeaderRow(CGenData& data, _ConnectionPtr connection, const CString& columns, const CString& code)
{
    // Only the code is bound. The column list becomes part of the statement and must be fixed text
    // that names every field read afterwards.
    return OpenWithCode(data, connection, CString("SELECT ") + columns + CString(" FROM dbo.TV_REP_HEAD WHERE REP_CODE = ?"), code);
}

void ReadHeaderCommon(CGenData& data, RepHeadCommon& head)
{
    // REP_CODE is not read, so the code the caller put into its header stays as it was.
    head.REP_PERIGR = data.GetStrField(CString("REP_PERIGR"));
    head.FL_INP_OUT = data.GetStrField(CString("FL_INP_OUT"));
    head.FILE_NAME = data.GetStrField(CString("FILE_NAME"));
    head.SP_NAME = data.GetStrField(CString("SP_NAME"));
    head.FILE_DELIMITED = DecodeDelimiter(data.GetStrField(CString("FILE_DELIMITED")));
    head.TABLE_NAME = data.GetStrField(CString("TABLE_NAME"));
    head.FL_TYPE = data.GetStrField(CString("FL_TYPE"));
    head.EXT_PRG_CALL = data.GetStrField(CString("EXT_PRG_CALL"));
    head.FREE_TEXT = data.GetStrField(CString("FREE_TEXT"));
}

BOOL OpenLineRows(CGenData& data, _ConnectionPtr connection, const CString& columns, const CString& code)
{
    // The sort order is part of the result: the import lays out the table columns and cuts the
    // file's fields in this sequence.
    return OpenWithCode(data, connection, CString("SELECT ") + columns + CString(" FROM dbo.TV_REP_LINES WHERE REP_CODE = ? ORDER BY SEIRA_TAX"), code);
}

LineCommon ReadLineCommon(CGenData& data)
{
    LineCommon line;
    line.fieldName = CStringEx::LTrim(data.GetStrField(CString("FIELD_NAME")));
    line.width = data.GetIntField(CString("COL_LENGTH"));
    line.sequence = static_cast<double>(data.GetIntField(CString("SEIRA_TAX")));
    line.justify = CStringEx::LTrim(data.GetStrField(CString("COL_JUSTIFY")));
    // An empty justification becomes one blank, so users of the line never meet an empty text.
    if (line.justify.IsEmpty())
        line.justify = CString(" ");
    line.defValue = CStringEx::AllTrim(data.GetStrField(CString("DEF_VALUE")));
    line.mask = data.GetStrField(CString("MASK"));
    line.numeric = IsYesText(data.GetStrField(CString("FL_NUMERIC")));
    line.key = data.GetDblField(CString("RN_TV_REP_LINES"), 0);
    return line;
}

} // namespace tv::office
