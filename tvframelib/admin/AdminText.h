// Small text helpers of the company dialogs.
#pragma once

#include "platform/mfc/String.h"

namespace tv::admin {

// Catalogue message `number` of the group "GENERAL", else `defaultText`.
CString GeneralMessage(unsigned number, const char* defaultText);
// `value` as an SQL text literal: between single quotes, every quote doubled.
CString SqlQuoted(CString value);
// `text` without trailing blanks.
CString TrimmedRight(CString text);

} // namespace tv::admin
