// The cash-register control's window class and registration (see CoEcrCom.h).
#include "tvframelib/devices/CoEcrCom.h"

#include "tvframelib/core/GenericWrapper.h"

#include "platform/win32/ComRegistry.h"
#include "platform/win32/Path.h"

#include <QtCore/QFileInfo>

namespace {

// The control's module, through the plug-in loader.
class CControlModule : public CGenericWrapper {
public:
    CControlModule() { m_strName = CCoEcrCom::kPluginName; }
    using CGenericWrapper::Function;
    using CGenericWrapper::LoadDll;
};

} // namespace

IMPLEMENT_DYNAMIC(CCoEcrCom, CWnd)

BOOL CCoEcrCom::IsCtrlRegistered()
{
    return tv::ClassIdFromProgId(QString::fromLatin1(kProgId), nullptr) == S_OK ? TRUE : FALSE;
}

BOOL CCoEcrCom::RegisterCtrl()
{
    // The plug-in is looked for in the program folder only; without it nothing is loaded.
    const QString file = tv::NativePath(tv::ProgramFolder() + QStringLiteral("\\lib") + QString::fromLatin1(kPluginName) +
                                        QStringLiteral(".so"));
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return FALSE;
    CControlModule module;
    if (!module.LoadDll())
        return FALSE;
    using RegisterFn = HRESULT (*)();
    const auto entry = reinterpret_cast<RegisterFn>(module.Function(CString("DllRegisterServer")));
    if (!entry)
        return FALSE;
    return FAILED(entry()) ? FALSE : TRUE;
}
