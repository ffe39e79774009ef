// The two services the data classes take from the rest of the application, as replaceable hooks:
// showing a message box and looking up a catalogue message. Until the application installs its
// own (the application's message box and the session's catalogue), the defaults record the last
// box without showing anything and answer the default text of a message.
//
// Both hooks are process-wide and meant to be set once at start-up (tests set them per test).
#pragma once

#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"

namespace tv::data {

// Shows `text` with the MB_* `style`; answers the button (IDOK...).
using MessageBoxHook = int (*)(const CString& text, UINT style);
// The Prompt text of catalogue message `id`, or `defaultText` when the catalogue has none.
using CatalogueHook = CString (*)(int id, const CString& defaultText);

// Installs a hook; nullptr restores the default.
void SetMessageBoxHook(MessageBoxHook hook);
void SetCatalogueHook(CatalogueHook hook);

int ShowMessageBox(const CString& text, UINT style);
CString CatalogueText(int id, const CString& defaultText);

// What the default box hook recorded: the number of boxes and the last text and style.
int RecordedBoxCount();
CString LastRecordedBoxText();
UINT LastRecordedBoxStyle();
void ClearRecordedBoxes();

} // namespace tv::data
