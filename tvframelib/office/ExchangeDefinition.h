// Data-exchange definitions: what the export (CCmExport) and the import (CCmImport) read of the
// company tables TV_REP_HEAD and TV_REP_LINES, and the pieces both loaders share.
//
//  1. A definition is loaded again at the start of every run, on a data object bound to the
//     connection of the exchange object; the code reaches SQL only as a bound parameter.
//  2. Yes/no columns hold "1" for yes; anything else, empty included, is no.
//  3. Field lines are kept in a map from the line key (RN_TV_REP_LINES) to the line record and a
//     key list of the keys formatted "%.0f" in SEIRA_TAX order; every walk goes through the key
//     list and looks the line up in the map (a key the map does not hold is skipped).
//  4. Names that the exchange writes into SQL text (tables, columns, procedures, the import's
//     table) are plain identifiers (IsSqlIdentifier); a definition that names anything else is
//     refused before a statement is sent.
#pragma once

#include "tvframelib/data/GenData.h"

#include "platform/mfc/Collections.h"
#include "platform/mfc/String.h"

// Line keys are whole numbers held as doubles: the bucket is that of the integer.
template <>
inline UINT HashKey<double>(double key)
{
    return tv::HashInteger(static_cast<long long>(key));
}

namespace tv::office {

// The header columns that both exchanges read.
struct RepHeadCommon {
    CString REP_CODE;
    CString REP_PERIGR;
    CString FL_INP_OUT;
    CString FILE_NAME;
    CString SP_NAME;
    CString FILE_DELIMITED;   // decoded: tab, blank, empty or the text itself
    CString TABLE_NAME;
    CString FL_TYPE = CString("0");
    CString EXT_PRG_CALL;
    CString FREE_TEXT;
};

// TRUE for the yes text "1" (blanks around it ignored).
BOOL IsYesText(const CString& value);
// The field delimiter of a FILE_DELIMITED code: "Τ" tab, "Κ" one blank, "Π" none; any other
// text, trailing blanks removed, is the delimiter itself.
CString DecodeDelimiter(const CString& code);
// TRUE for a name that may stand in SQL text as it is: a letter or "_" first, then letters,
// digits, "_", "$", "#" or "@"; at most 128 characters. Empty, blanks, quotes, brackets,
// points, semicolons and comment marks are refused.
BOOL IsSqlIdentifier(const CString& name);
// A procedure name: one to three identifiers joined by points ("dbo.TV_Import_Items").
BOOL IsSqlProcedureName(const CString& name);
// The key text of a line key ("%.0f").
CString LineKeyText(double key);

// TRUE when the current recordset of `data` holds a row; otherwise it is closed.
BOOL HasRows(CGenData& data);
// Opens the header row of `code` with the given column list on `data` (bound to `connection`).
// FALSE for no connection, a database error or no row; the row is current on TRUE.
BOOL OpenHeaderRow(CGenData& data, _ConnectionPtr connection, const CString& columns, const CString& code);
// Copies the columns both exchanges share from the current row of `data` into `head` (the code
// is the caller's); FILE_DELIMITED is decoded, FL_TYPE kept as read.
void ReadHeaderCommon(CGenData& data, RepHeadCommon& head);
// Opens the field lines of `code` with the given columns, ordered by SEIRA_TAX. FALSE for a
// database error or no line.
BOOL OpenLineRows(CGenData& data, _ConnectionPtr connection, const CString& columns, const CString& code);

// The columns every field line has, read with the loader's trimming rules: FIELD_NAME and
// COL_JUSTIFY without leading blanks (an empty justification is one blank), DEF_VALUE without
// blanks at both ends, SEIRA_TAX read as an integer.
struct LineCommon {
    CString fieldName;
    int width = 0;
    double sequence = 0;
    CString justify;
    CString defValue;
    CString mask;
    BOOL numeric = FALSE;
    double key = 0;
};
LineCommon ReadLineCommon(CGenData& data);
// Copies the common columns into a line record of either exchange.
template <class Line>
void ApplyLineCommon(const LineCommon& common, Line& line)
{
    line.strFieldName = common.fieldName;
    line.nWidth = common.width;
    line.dSeq = common.sequence;
    line.strJustify = common.justify;
    line.strDefValue = common.defValue;
    line.strMask = common.mask;
    line.bNumeric = common.numeric;
    line.dKey = common.key;
}

} // namespace tv::office
