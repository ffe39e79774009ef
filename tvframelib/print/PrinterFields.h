// Reading the printer tables' columns from a recordset: texts, and control sequences kept as
// bytes (each byte as its 1253 character, a lossless decoding).
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/String.h"

namespace tv::print {

// A sequence value: the bytes of a binary value, the text of any other; empty for NULL.
inline CString SequenceValue(const _variant_t& value)
{
    if (value.vt == (VT_ARRAY | VT_UI1))
        return FromAnsi(value.Bytes());
    if (value.IsNullOrEmpty())
        return CString();
    _variant_t text;
    text.ChangeType(VT_BSTR, &value);
    return CString(text.BstrText());
}

// A column of the current row as text (a sequence column as its bytes); empty for NULL.
inline CString ColumnText(const _RecordsetPtr& rs, const char* column)
{
    return SequenceValue(rs->GetFields()->GetItem(_variant_t(column))->GetValue());
}

} // namespace tv::print
