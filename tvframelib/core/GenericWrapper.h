// CGenericWrapper: the base of wrappers around a plug-in, a shared library (or the running
// program itself) that exports plain C functions by name: a factory that creates the plug-in
// object, and setters and getters of its properties that take the object first.
//
// Invariants:
//  1. The library is "lib<m_strName>.so" in the program's own folder and nowhere else (a name
//     with a path separator is refused); it is loaded once and never unloaded.
//  2. A failed load is reported once, in a box; every later call answers FALSE, 0 or empty.
//  3. Each exported function is looked up at every call; a missing one does nothing.
//  4. Getters receive a pointer-sized result, so a plug-in may return a pointer (to a CString or
//     a SYSTEMTIME it owns) through the same function type as a number.
//  5. Wrappers copied from one another share one plug-in object; it is released when the last
//     of them lets go of it (Destroy or destruction).
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/String.h"

#include <memory>

class CGenericWrapper {
public:
    CGenericWrapper();
    CGenericWrapper(const CGenericWrapper& other);
    CGenericWrapper& operator=(const CGenericWrapper& other);
    virtual ~CGenericWrapper();

    // The plug-in's exported function types (C linkage, the caller removes the arguments).
    using FactoryFn = void* (*)();
    using GetFn = LONG_PTR (*)(void* object);
    using SetLongFn = void (*)(void* object, LONG value);
    using SetIntFn = void (*)(void* object, int value);
    using SetDWordFn = void (*)(void* object, DWORD value);
    using SetBoolFn = void (*)(void* object, BOOL value);
    using SetDoubleFn = void (*)(void* object, double value);
    using SetStringFn = void (*)(void* object, CString value);
    using SetSysTimeFn = void (*)(void* object, SYSTEMTIME value);
    using SetConnectionFn = void (*)(void* object, _ConnectionPtr connection);

protected:
    // Loads the module once. FALSE after a failed load, for an empty name, or when the library
    // cannot be loaded (then the box is shown, once).
    virtual BOOL LoadDll();
    // Calls the factory; TRUE when it gave an object. FALSE (object unchanged) when the module is
    // not loaded or the factory is missing.
    virtual BOOL Create(CString factoryName);
    // Lets go of the plug-in object (released when no other wrapper shares it); TRUE.
    virtual BOOL Destroy();
    // Hands the plug-in an ADO connection (by value, with its own reference).
    virtual void SetConnectionPtr(CString function, _ConnectionPtr connection);
    virtual void SetProperty(CString function, LONG value);
    // The function's pointer-sized result; 0 when not loaded or the function is missing.
    virtual LONG_PTR GetProperty(CString function);
    virtual void SetPropString(CString function, CString value);
    virtual void SetPropDWord(CString function, DWORD value);
    virtual void SetPropInt(CString function, int value);
    virtual void SetPropDouble(CString function, double value);
    virtual void SetPropLong(CString function, LONG value);
    virtual void SetPropBool(CString function, BOOL value);
    virtual void SetPropSysTime(CString function, SYSTEMTIME value);
    // GetProperty as text: a copy of the plug-in's CString, empty for a null result.
    virtual CString GetPropString(CString function);
    virtual DWORD GetPropDWord(CString function);
    virtual int GetPropInt(CString function);
    // GetProperty's integer as a double (no fraction can pass).
    virtual double GetPropDouble(CString function);
    virtual LONG GetPropLong(CString function);
    virtual BOOL GetPropBool(CString function);
    // A copy of the plug-in's SYSTEMTIME; all zero for a null result.
    virtual SYSTEMTIME GetPropSysTime(CString function);

    // The address of an exported function; null when not loaded or missing.
    void* Function(const CString& name);

    CString m_strName;
    CString m_strFileName;
    BOOL m_bLoaded;
    BOOL m_bLoadFailed;
    HMODULE m_hInstance;
    void* m_pObject;
    BOOL m_bUseHost;

private:
    std::shared_ptr<void> m_objectShare;  // keeps m_pObject alive while wrappers share it
};
