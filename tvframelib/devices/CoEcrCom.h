// CCoEcrCom: the window class that hosts the outside cash-register control, and the control's
// registration on this computer.
//
//  1. The control is the plug-in "libCoEcrCom.so" in the program's own folder, loaded through
//     the library's plug-in loader (CGenericWrapper) and never looked for on a search path.
//  2. The control is registered when its ProgID "COECRCOM.CoEcrComCtrl.1" names a class id in
//     the registrations of controls (platform/win32/ComRegistry.h); the plug-in's own
//     DllRegisterServer writes that entry.
//  3. Every failure is reported by the FALSE result alone; a missing plug-in is not loaded.
#pragma once

#include "platform/mfc/Wnd.h"

class CCoEcrCom : public CWnd {
    DECLARE_DYNAMIC(CCoEcrCom)

public:
    static constexpr const char* kProgId = "COECRCOM.CoEcrComCtrl.1";
    static constexpr const char* kPluginName = "CoEcrCom";

    // TRUE when the ProgID resolves to a class id.
    static BOOL IsCtrlRegistered();
    // Loads the plug-in from the program folder and calls its DllRegisterServer. FALSE when the
    // plug-in is not there, cannot be loaded, has no DllRegisterServer, or that returns a
    // failure code (a negative result).
    static BOOL RegisterCtrl();
};
