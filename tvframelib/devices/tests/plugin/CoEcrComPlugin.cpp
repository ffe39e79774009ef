// A stand-in for the outside cash-register control, for the registration tests: it registers
// its ProgID as the control's own registration does. TV_TEST_COECRCOM_FAIL makes the
// registration fail; built with TV_NO_REGISTER_ENTRY it has no registration entry at all.
#include "platform/win32/ComRegistry.h"

#include <dlfcn.h>

#ifndef TV_NO_REGISTER_ENTRY
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    if (qEnvironmentVariableIsSet("TV_TEST_COECRCOM_FAIL"))
        return E_FAIL;
    Dl_info info {};
    dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info);
    return tv::RegisterProgId(QStringLiteral("COECRCOM.CoEcrComCtrl.1"),
                              QStringLiteral("{6C1E2A40-5B7D-4E8A-9F13-2D4C6B8A0E71}"),
                              QString::fromLocal8Bit(info.dli_fname ? info.dli_fname : ""));
}
#else
extern "C" __attribute__((visibility("default"))) int CoEcrComVersion()
{
    return 1;
}
#endif
