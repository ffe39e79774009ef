// The rights editor as the windows of the frame see it: the system-menu item "Ορισμός
// Δικαιωμάτων" of a record dialog, a form view, a tab card or a property view hands the editor
// the window's connection, a menu, the window's caption, its menu id and its entity code.
//
// The editor itself (the user-groups dialog that leads to the menu-rights tree) belongs to the
// administration part of the library, which registers it when the library is loaded; the
// frame only knows this interface. Without a registered editor the item does nothing.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"

class CMenu;

namespace tv::frame {

// What the editor is given for one window.
struct RightsRequest {
    _ConnectionPtr connection; // the window's connection (the editor picks the rights database)
    CMenu* menu = nullptr;     // the commands the editor lists; not owned
    CString caption;           // the window's caption, shown in the editor's caption
    UINT menuId = 0;           // the window's menu id (for tab rights: the template id)
    int entityCode = 0;        // the window's entity code (34 for tab rights)
};

class IRightsEditor {
public:
    virtual ~IRightsEditor() = default;
    // Runs the editor modally for the request.
    virtual void Run(const RightsRequest& request) = 0;
};

// Registers `editor` (not owned; null for none) and returns the one registered before.
IRightsEditor* SetRightsEditor(IRightsEditor* editor);
// Runs the registered editor with the request; nothing without a menu or without an editor.
void RunRightsEditor(const RightsRequest& request);

} // namespace tv::frame
