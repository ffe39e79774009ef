// The questions and texts that record dialogs and the record-editing mixin share: the mode
// text of a record mode and the save and delete questions, from the catalogue group "GENERAL"
// with their built-in Greek defaults.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"

#include <functional>
#include <vector>

class CWnd;
class CGenData;

namespace tv::frame {

// The mode text of a record mode (1, 2, 4 or 8 exactly); empty for any other value.
CString ModeText(int mode);
// Asks whether to save (Yes/No/Cancel, question icon). An empty prompt becomes message 7 for
// mode 4 and message 8 for mode 1 (stays empty for other modes). IDYES without asking when
// `confirm` is clear.
int AskSave(CWnd* owner, int mode, BOOL confirm, CString prompt);
// Asks whether to delete (Yes/No, warning icon, No the default); TRUE for Yes and when
// `confirm` is clear.
BOOL AskDelete(CWnd* owner, BOOL confirm, CString prompt);
// Puts `text` into `control` (nothing without a window); with `disable` the control is then
// disabled and repainted at once.
void FillControl(CWnd* control, const CString& text, BOOL disable);
// The provider errors of `connection` (through `data`), else the text of the COM error.
CString ErrorText(CGenData& data, const _ConnectionPtr& connection, const _com_error& error);
// Shows ErrorText in an OK box owned by `owner` (nothing when it is empty).
void ShowError(CWnd* owner, CGenData& data, const _ConnectionPtr& connection, const _com_error& error);

// Opens `source` on `connection` for editing (its '?' markers bound to `params` in order) into
// `rows` (created when null) and deletes the current row. FALSE when the source does not open,
// has no current row or the database refuses the delete; `onError` receives the COM error of a
// failure. The rows are closed again.
BOOL DeleteCurrentRecord(const _ConnectionPtr& connection, _RecordsetPtr& rows, const CString& source,
                         const std::vector<_variant_t>& params, const std::function<void(const _com_error&)>& onError);

} // namespace tv::frame
