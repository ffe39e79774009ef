// Catalogue messages the core utilities show, with the texts they have when the catalogue
// holds none. Every catalogue text core reads goes through GeneralMessage, the one place the
// catalogue is reached from here.
#pragma once

#include "platform/mfc/String.h"

namespace tv::core {

// General messages of the catalogue (group of the general messages).
constexpr UINT MSG_YES_LETTERS = 60; // letters that answer "yes": "ΝνNn"
constexpr UINT MSG_NO_LETTERS = 62;  // letters that answer "no": "ΟοOo"

// Looks a general message up; returns FALSE when the catalogue has no text for it.
using GeneralMessageLookup = BOOL (*)(UINT id, CString& text);
// Installs the catalogue's lookup; null restores the built-in texts.
void SetGeneralMessageLookup(GeneralMessageLookup lookup);

// The catalogue's text of a general message, or its built-in text when the catalogue has
// none (empty for an id without a built-in text).
CString GeneralMessage(UINT id);

} // namespace tv::core
