// Services of the data-entry controls that the lists and the dialogs built on them share.
#pragma once

#include "tvframelib/data/RootConnection.h"

#include "platform/mfc/Wnd.h"

namespace tv {

// Writes `text` into the status label `labelId` of `owner`: the dialog's own label for a
// CMDIDialog, the label of the parent frame for a form view or a property page; nothing for
// another window, a null owner or id 0.
void SetStatusLabelText(CWnd* owner, UINT labelId, const CString& text);

// Opens the field dictionary (Ctrl+F2) for `field` of `table` in mode 4 over `root`, which is
// open only while the editor runs. Shows nothing when no editor is registered, the user's group
// may not edit the dictionary or the root connection cannot be opened (it reports its error).
void RunFieldInfo(CCmRootConnection& root, const CString& field, const CString& table);

} // namespace tv
