/*
 * Loads a plug-in library on first use and reaches its exported functions by name. The setters and
 * GetProperty call LoadDll themselves, find their function through Function and pass m_pObject as
 * the first argument. That pointer is null until Create has run a factory or a derived class has
 * set it, so this comes before any property call. The typed getters convert the one pointer-sized
 * result of GetProperty. Ownership sits in m_objectShare, while m_pObject is the plain address
 * handed to the plug-in.
 */
#include "tvframelib/core/GenericWrapper.h"

#include "platform/mfc/MsgBox.h"
#include "platform/win32/Path.h"
#include "tvframelib/core/FileLayerBridge.h"

#include <QtCore/QFile>

#include <dlfcn.h>

namespace {

// Gives back the storage alone: the object is known here only as void*, so no destructor runs.
void ReleaseObject(void* object) { ::operator delete(object); }

} // namespace

CGenericWrapper::CGenericWrapper()
    : m_bLoaded(FALSE), m_bLoadFailed(FALSE), m_hInstance(nullptr), m_pObject(nullptr), m_bUseHost(FALSE)
{
}

CGenericWrapper::CGenericWrapper(const CGenericWrapper& other) = default;

// Assigning the share lets go of the object held before, which is released if no other wrapper
// holds it.
CGenericWrapper& CGenericWrapper::operator=(const CGenericWrapper& other) = default;

// During destruction the call reaches this class's Destroy, not an override in a derived class.
CGenericWrapper::~CGenericWrapper() { Destroy(); }

BOOL CGenericWrapper::LoadDll()
{
    if (m_bLoadFailed)
        return FALSE;
    if (!m_bLoaded) {
        // An empty name does not count as a failed load, so a derived class may set m_strName
        // later and try again.
        m_strName.Trim();
        if (m_strName.IsEmpty())
            return FALSE;
        void* module = nullptr;
        if (m_bUseHost) {
            // With m_bUseHost the ".exe" name serves only the message below; dlopen with a null
            // name gives the running program itself.
            m_strFileName = m_strName + ".exe";
            module = ::dlopen(nullptr, RTLD_NOW);
        } else {
            m_strFileName = CString("lib") + m_strName + ".so";
            // The program's own folder only: a name that is a path is not a plug-in name.
            const bool plainName = m_strName.FindOneOf(CString("/\\")) < 0 && m_strName != "." && m_strName != "..";
            const QString file = tv::corefs::NativePath(CString(tv::ProgramFolder()) + "\\" + m_strFileName);
            // RTLD_NOW resolves the library's functions at once, so a missing one fails here and
            // not in the middle of a later call. RTLD_LOCAL keeps its symbols from serving
            // libraries loaded afterwards.
            if (plainName && !file.isEmpty())
                module = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        }
        if (!module) {
            // Set before the box is shown, so a call arriving while the box is open returns at the
            // top and shows no second one.
            m_bLoadFailed = TRUE;
            CString text;
            text.Format(m_bUseHost ? CString("Δεν είναι δυνατόν να συνδεθεί η βιβλιοθήκη με το εκτελέσιμο πρόγραμμα '%s'!")
                                   : CString("Δεν είναι δυνατόν να φορτωθεί η βιβλιοθήκη '%s'!"),
                        m_strFileName);
            AfxMessageBox(text, MB_OK);
            return FALSE;
        }
        m_hInstance = reinterpret_cast<HMODULE>(module);
        m_bLoaded = TRUE;
    }
    return m_bLoaded && !m_bLoadFailed;
}

void* CGenericWrapper::Function(const CString& name)
{
    if (!m_hInstance || name.IsEmpty())
        return nullptr;
    return ::dlsym(reinterpret_cast<void*>(m_hInstance), name.toUtf8().constData());
}

BOOL CGenericWrapper::Create(CString factoryName)
{
    if (!LoadDll())
        return FALSE;
    const auto factory = reinterpret_cast<FactoryFn>(Function(factoryName));
    if (!factory)
        return FALSE;
    void* object = factory();
    // A factory that returns null still replaces the earlier share, so the wrapper then holds no
    // object.
    m_objectShare = object ? std::shared_ptr<void>(object, ReleaseObject) : std::shared_ptr<void>();
    m_pObject = object;
    return object ? TRUE : FALSE;
}

BOOL CGenericWrapper::Destroy()
{
    // Without a share this wrapper is the only owner and must release the object itself; with one,
    // the reset below does it. Clearing m_pObject afterwards makes a second Destroy harmless.
    if (m_pObject && !m_objectShare)
        ReleaseObject(m_pObject); // an object a derived class set by itself
    m_objectShare.reset();
    m_pObject = nullptr;
    return TRUE;
}

namespace {
// Fn must match the exported function's real signature, since the cast from void* checks nothing.
// A null function is skipped silently.
template <class Fn, class T>
void CallSetter(void* function, void* object, T value)
{
    if (function)
        reinterpret_cast<Fn>(function)(object, value);
}
} // namespace

void CGenericWrapper::SetConnectionPtr(CString function, _ConnectionPtr connection)
{
    if (LoadDll())
        CallSetter<SetConnectionFn>(Function(function), m_pObject, connection);
}

void CGenericWrapper::SetProperty(CString function, LONG value)
{
    if (LoadDll())
        CallSetter<SetLongFn>(Function(function), m_pObject, value);
}

LONG_PTR CGenericWrapper::GetProperty(CString function)
{
    if (!LoadDll())
        return 0;
    const auto get = reinterpret_cast<GetFn>(Function(function));
    return get ? get(m_pObject) : 0;
}

void CGenericWrapper::SetPropString(CString function, CString value)
{
    if (LoadDll())
        CallSetter<SetStringFn>(Function(function), m_pObject, value);
}

void CGenericWrapper::SetPropDWord(CString function, DWORD value)
{
    if (LoadDll())
        CallSetter<SetDWordFn>(Function(function), m_pObject, value);
}

void CGenericWrapper::SetPropInt(CString function, int value)
{
    if (LoadDll())
        CallSetter<SetIntFn>(Function(function), m_pObject, value);
}

void CGenericWrapper::SetPropDouble(CString function, double value)
{
    if (LoadDll())
        CallSetter<SetDoubleFn>(Function(function), m_pObject, value);
}

void CGenericWrapper::SetPropLong(CString function, LONG value)
{
    if (LoadDll())
        CallSetter<SetLongFn>(Function(function), m_pObject, value);
}

void CGenericWrapper::SetPropBool(CString function, BOOL value)
{
    if (LoadDll())
        CallSetter<SetBoolFn>(Function(function), m_pObject, value);
}

void CGenericWrapper::SetPropSysTime(CString function, SYSTEMTIME value)
{
    if (LoadDll())
        CallSetter<SetSysTimeFn>(Function(function), m_pObject, value);
}

CString CGenericWrapper::GetPropString(CString function)
{
    // The result is the address of a CString that stays the plug-in's own; the text is copied and
    // the original is not freed.
    const LONG_PTR result = GetProperty(function);
    return result ? *reinterpret_cast<const CString*>(result) : CString();
}

DWORD CGenericWrapper::GetPropDWord(CString function) { return static_cast<DWORD>(GetProperty(function)); }

int CGenericWrapper::GetPropInt(CString function) { return static_cast<int>(GetProperty(function)); }

double CGenericWrapper::GetPropDouble(CString function) { return static_cast<double>(GetProperty(function)); }

LONG CGenericWrapper::GetPropLong(CString function) { return static_cast<LONG>(GetProperty(function)); }

// Compares with 0 instead of narrowing, so any nonzero result, 2 for instance, becomes exactly
// TRUE.
BOOL CGenericWrapper::GetPropBool(CString function) { return GetProperty(function) != 0 ? TRUE : FALSE; }

SYSTEMTIME CGenericWrapper::GetPropSysTime(CString function)
{
    const LONG_PTR result = GetProperty(function);
    if (!result)
        return SYSTEMTIME{};
    return *reinterpret_cast<const SYSTEMTIME*>(result);
}
