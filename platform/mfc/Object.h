// CObject and CRuntimeClass: the root of the framework classes, with run-time class
// information, dynamic creation by class and by name, and kind tests.
//
// Invariants:
//  1. Every class that uses DECLARE_DYNAMIC (or DYNCREATE, or SERIAL) and the matching
//     IMPLEMENT_ macro has one CRuntimeClass object; RUNTIME_CLASS(C) is its address and
//     GetRuntimeClass() of an object returns the most derived class that declared one.
//  2. CRuntimeClass objects are constant-initialised (names and base addresses only), so they
//     can be used from static initialisers in any library in any order.
//  3. A class registered by an IMPLEMENT_ macro is found by name (CRuntimeClass::FromName);
//     the registry is thread-safe.
//  4. CObject is not copyable, as in the framework; derived classes that want copies define
//     their own copy operations.
#pragma once

#include "platform/win32/WinTypes.h"

class CObject;
class CArchive;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                       // 0xFFFF: not serialisable
    CObject* (*m_pfnCreateObject)();      // null: no dynamic creation
    CRuntimeClass* m_pBaseClass;          // null only for CObject
    CRuntimeClass* m_pNextClass;          // unused; kept for the framework's layout

    // A new object of this class, or null when the class has no dynamic creation.
    CObject* CreateObject() const;
    // TRUE when this class is `base` or derives from it; FALSE for a null base.
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    // The registered class of this name (exact, case-sensitive), or null.
    static CRuntimeClass* FromName(const char* className);
    static CRuntimeClass* FromName(const char16_t* className);
    // A new object of the registered class of this name; null when the name is unknown or the
    // class cannot be created dynamically.
    static CObject* CreateObject(const char* className);
    static CObject* CreateObject(const char16_t* className);
};

namespace tv {
// Adds a class to the by-name registry; used by the IMPLEMENT_ macros.
struct RuntimeClassRegistrar {
    explicit RuntimeClassRegistrar(CRuntimeClass* cls);
};

// `p` unchanged, but hidden from the optimiser, so that a test of the `this` of a member
// function for null is kept: the framework's "safe" accessors are called on null objects,
// which the compiler would otherwise assume cannot happen. The library is also built with
// -fno-delete-null-pointer-checks, so that callers keep their own tests after such a call.
template <class T>
inline const T* OpaquePointer(const T* p)
{
#if defined(__GNUC__)
    asm("" : "+r"(p));
#endif
    return p;
}
} // namespace tv

class CObject {
public:
    virtual ~CObject() = default;

    virtual CRuntimeClass* GetRuntimeClass() const;
    // TRUE when the object's class is `cls` or derives from it; FALSE for null.
    BOOL IsKindOf(const CRuntimeClass* cls) const;
    BOOL IsSerializable() const;
    // Stores or loads the object's data; CObject has none.
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const {}

    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass() { return &classCObject; }

protected:
    CObject() = default;

public:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                                                       \
public:                                                                                   \
    static CRuntimeClass class##class_name;                                              \
    static CRuntimeClass* GetThisClass() { return &class##class_name; }                  \
    CRuntimeClass* GetRuntimeClass() const override { return &class##class_name; }

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define TV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, create)                       \
    CRuntimeClass class_name::class##class_name = {                                                   \
        #class_name, static_cast<int>(sizeof(class_name)), schema, create,                            \
        RUNTIME_CLASS(base_class_name), nullptr};                                                     \
    static const tv::RuntimeClassRegistrar tvRegisterClass_##class_name(&class_name::class##class_name);

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, create) \
    TV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, create)

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    TV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                       \
    CObject* class_name::CreateObject() { return new class_name; }              \
    TV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, &class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                  \
    CObject* class_name::CreateObject() { return new class_name; }              \
    TV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, &class_name::CreateObject)

// The object as a pointer to class_name when it is of that kind, else null (also for null).
#define DYNAMIC_DOWNCAST(class_name, object) \
    (tv::DynamicDowncast<class_name>(RUNTIME_CLASS(class_name), (object)))
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))

namespace tv {
template <class T, class O>
T* DynamicDowncast(const CRuntimeClass* cls, O* object)
{
    if (!object || !object->IsKindOf(cls))
        return nullptr;
    return static_cast<T*>(const_cast<CObject*>(static_cast<const CObject*>(object)));
}
} // namespace tv
