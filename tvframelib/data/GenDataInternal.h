// Helpers shared by the CGenData source files; not part of the facade's interface.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/String.h"

namespace tv::data::detail {

// The value as text: "" for NULL/EMPTY, texts as they are, other types by the variant rules
// ("" when they cannot be converted).
CString VariantText(const _variant_t& value);
// The value of field `name` in the current row of `rs` as text ("" for NULL).
CString FieldText(const _RecordsetPtr& rs, const char* name);
// The C runtime's atoi/atol/atof of a text.
int TextToInt(const CString& text);
long TextToLong(const CString& text);
double TextToDouble(const CString& text);

} // namespace tv::data::detail
