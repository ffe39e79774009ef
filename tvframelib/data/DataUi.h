// The two services the data classes take from the rest of the application, as replaceable hooks:
// showing a message box and looking up a catalogue message. The default box is the application's
// own (AfxMessageBox with the given style, answered by the platform's responder in tests); the
// default catalogue is the session's (CTVSession::m_GenMsgs, group GENERAL), which answers the
// default text of a message it does not hold.
//
// Every box that passes through ShowMessageBox is also noted (count, last text and style), so a
// caller that cleared its show-errors flag can check that nothing was shown.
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

// Boxes noted since the last ClearRecordedBoxes: their number and the last text and style.
int RecordedBoxCount();
CString LastRecordedBoxText();
UINT LastRecordedBoxStyle();
void ClearRecordedBoxes();

} // namespace tv::data
