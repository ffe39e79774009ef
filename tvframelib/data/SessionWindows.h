// What the session's window registry needs of the windows it registers.
//
// The registry keeps modeless dialogs (the dialog base of the frames subsystem) and forms (MDI
// child form views with their record-editing part). Both are CWnd objects; the registry tells
// them apart and reaches their registration data through the two interfaces below, found with
// dynamic_cast on the registered CWnd:
//  - a dialog implements ISessionDialog;
//  - a form implements ISessionForm, whose record-editing part is an ISessionRegistrant.
// A registered window that implements neither is kept in the arrays but is never asked anything.
#pragma once

#include "platform/win32/WinTypes.h"

class CWnd;

// The registration data of a registered window (the dialog itself, or a form's record-editing
// part).
class ISessionRegistrant {
public:
    virtual ~ISessionRegistrant() = default;
    // Stores the unique id the registry gave.
    virtual void SetUID(UINT uid) = 0;
    // Stores the program number that was active when the window was registered.
    virtual void SetActiveProg(int program) = 0;
    // The unique id of the window that opened this one; 0 for none.
    virtual UINT GetCaller() = 0;
    // Nonzero when the window is modal to its caller (the caller is disabled while it is open).
    virtual BOOL GetModality() = 0;
    // Nonzero when the window loads its menu automatically.
    virtual BOOL IsAutoMenu() = 0;
};

// A modeless dialog of the registry. The registry deletes it in DestroyModlessDialog (after
// destroying its window), so its window's destruction must not delete the object as well.
class ISessionDialog : public ISessionRegistrant {
public:
    // Stores the accelerator-table resource id of the dialog.
    virtual void SetAccelID(UINT id) = 0;
};

// A form of the registry (an MDI child's form view).
class ISessionForm {
public:
    virtual ~ISessionForm() = default;
    // The form's record-editing part; never null.
    virtual ISessionRegistrant* GetRegistrant() = 0;
    // Enables or disables the form and what it holds, as the caller of a modal-like window.
    virtual BOOL EnableWindow(BOOL enable) = 0;
    // Shows or hides the form's frame (SW_* command).
    virtual void ShowParentFrame(int command) = 0;
    // Makes the form's frame the active child of the main window.
    virtual void ActivateParentFrame() = 0;
};
