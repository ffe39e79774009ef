// Texts of the controls from the message catalogue, with their built-in Greek defaults.
#pragma once

#include "tvframelib/data/GenData.h"

namespace tv::controls {

// Message `number` of `group` (the library's general group when none is named); every text of
// the record is the default when the catalogue has no such message. Never fails.
CGenData::MSG_REC CatalogueMessage(UINT number, const CString& defaultText, const CString& group = CString("GENERAL"));

} // namespace tv::controls
