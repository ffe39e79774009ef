// Automation: objects reached by the names of their members, as through COM's IDispatch, and the
// automation servers of this process that make them under a ProgID.
//
//  1. An object is reference counted: it is made holding one reference, AddRef and Release
//     count, the last Release deletes it. A VT_DISPATCH variant holds one reference.
//  2. Invoke calls a member by name (compared ignoring case, as automation names are) as a
//     method, a property read or a property write. Arguments are positional, first first; an
//     optional argument left out is vtMissing. A property write takes its value as the last
//     argument, after the property's index arguments.
//  3. A server registers a factory under its ProgID (RegisterServer); CreateInstance makes a new
//     object from it. A ProgID no server has registered fails with REGDB_E_CLASSNOTREG, as on a
//     machine where the application is not installed.
//  4. COleDispatchDriver is the framework's wrapper of one object. A failed call raises the
//     framework's exceptions by pointer: COleDispatchException when the object reported an
//     error of its own (DISP_E_EXCEPTION, with its code, source and description), COleException
//     for any other failure (no such member, wrong arguments, the object has gone).
//  5. Members also have dispatch ids (DISPID), as type libraries give them: a server may declare
//     the ids its callers use; members declared without one get ids of their own. Calls by id
//     (InvokeId, the driver's InvokeHelper) reach the same members as calls by name.
//  6. An object and its driver belong to the thread that made them; only the registry of servers
//     is shared between threads.
#pragma once

#include "platform/ado/Variant.h"
#include "platform/mfc/Exception.h"

#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#ifndef DISP_E_TYPEMISMATCH
#define DISP_E_TYPEMISMATCH (static_cast<HRESULT>(0x80020005u))
#endif
#ifndef DISP_E_OVERFLOW
#define DISP_E_OVERFLOW (static_cast<HRESULT>(0x8002000Au))
#endif
#define DISP_E_MEMBERNOTFOUND (static_cast<HRESULT>(0x80020003u))
#define DISP_E_PARAMNOTFOUND (static_cast<HRESULT>(0x80020004u))
#define DISP_E_EXCEPTION (static_cast<HRESULT>(0x80020009u))
#define DISP_E_BADINDEX (static_cast<HRESULT>(0x8002000Bu))
#define DISP_E_BADPARAMCOUNT (static_cast<HRESULT>(0x8002000Eu))
#define REGDB_E_CLASSNOTREG (static_cast<HRESULT>(0x80040154u))
#define RPC_E_DISCONNECTED (static_cast<HRESULT>(0x80010108u))
#define DISP_E_UNKNOWNNAME (static_cast<HRESULT>(0x80020006u))

using DISPID = LONG;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;

// What an object says of an error it raised (DISP_E_EXCEPTION).
struct EXCEPINFO {
    WORD wCode = 0;
    QString bstrSource;
    QString bstrDescription;
    HRESULT scode = 0;
};

class IDispatch {
public:
    IDispatch() = default;
    IDispatch(const IDispatch&) = delete;
    IDispatch& operator=(const IDispatch&) = delete;

    virtual ULONG AddRef();
    virtual ULONG Release();
    // Calls the member. `result` may be null when the caller does not want it; `info` (may be
    // null) is filled when the result is DISP_E_EXCEPTION.
    virtual HRESULT Invoke(const QString& member, WORD flags, const std::vector<_variant_t>& args,
                           _variant_t* result, EXCEPINFO* info) = 0;
    // The dispatch id of a member (DISP_E_UNKNOWNNAME when there is none), and a call by id.
    virtual HRESULT GetIDsOfNames(const QString& member, DISPID* id);
    virtual HRESULT InvokeId(DISPID id, WORD flags, const std::vector<_variant_t>& args, _variant_t* result,
                             EXCEPINFO* info);

protected:
    virtual ~IDispatch();

private:
    std::atomic<ULONG> m_refs{1};
};
using LPDISPATCH = IDispatch*;

namespace tv::com {

// Makes a new object holding one reference for the caller, or returns null.
using ServerFactory = std::function<IDispatch*()>;

// Registers the server of the ProgID (again: replaces it).
void RegisterServer(const QString& progId, ServerFactory factory);
// Removes the server (nothing when it has none).
void UnregisterServer(const QString& progId);
bool IsServerRegistered(const QString& progId);
// S_OK with *object holding one reference; REGDB_E_CLASSNOTREG for a ProgID without a server,
// CO_E_CLASSSTRING for an empty ProgID, E_FAIL when the server made nothing.
HRESULT CreateInstance(const QString& progId, IDispatch** object);

// The arguments of one call. Past the last one, every argument is vtMissing.
class DispArgs {
public:
    explicit DispArgs(const std::vector<_variant_t>& args) : m_args(args) {}
    size_t Count() const { return m_args.size(); }
    const _variant_t& operator[](size_t i) const;
    // TRUE when argument i was given (present and not vtMissing).
    bool Has(size_t i) const;
    // Typed reads; raise DISP_E_TYPEMISMATCH (or DISP_E_PARAMNOTFOUND for a required argument
    // left out) as a _com_error, which Invoke answers with that HRESULT.
    QString Text(size_t i) const;
    long Long(size_t i) const;
    double Double(size_t i) const;
    bool Bool(size_t i) const;
    IDispatch* Object(size_t i) const;
    // The argument or the default when it was left out.
    QString Text(size_t i, const QString& fallback) const { return Has(i) ? Text(i) : fallback; }
    long Long(size_t i, long fallback) const { return Has(i) ? Long(i) : fallback; }
    double Double(size_t i, double fallback) const { return Has(i) ? Double(i) : fallback; }
    bool Bool(size_t i, bool fallback) const { return Has(i) ? Bool(i) : fallback; }

private:
    const std::vector<_variant_t>& m_args;
};

// The base of the servers' objects: members declared by name with the code that serves them.
// A member's code reports failure by throwing: Fail() for an error of the object (answered as
// DISP_E_EXCEPTION with the description), or _com_error with a DISP_E_* code (answered as it is).
class DispatchObject : public IDispatch {
public:
    using Getter = std::function<_variant_t(const DispArgs& index)>;
    using Setter = std::function<void(const DispArgs& index, const _variant_t& value)>;
    using Method = std::function<_variant_t(const DispArgs& args)>;

    HRESULT Invoke(const QString& member, WORD flags, const std::vector<_variant_t>& args,
                   _variant_t* result, EXCEPINFO* info) override;
    HRESULT GetIDsOfNames(const QString& member, DISPID* id) override;
    HRESULT InvokeId(DISPID id, WORD flags, const std::vector<_variant_t>& args, _variant_t* result,
                     EXCEPINFO* info) override;

    // TRUE when the object has a member of the name.
    bool HasMember(const QString& name) const;

protected:
    explicit DispatchObject(QString source);
    ~DispatchObject() override;

    // A property; without a setter it is read-only (a write fails with DISP_E_MEMBERNOTFOUND).
    void AddProperty(const QString& name, Getter get, Setter put = {}, DISPID id = DISPID_UNKNOWN);
    // A method that also answers a property read of its name, as automation does.
    void AddMethod(const QString& name, Method call, DISPID id = DISPID_UNKNOWN);

    // Raises the object's own error: DISP_E_EXCEPTION with this description and `code`.
    [[noreturn]] void Fail(const QString& description, HRESULT code = E_FAIL) const;

private:
    struct Member;
    const Member* Find(const QString& name) const;
    HRESULT Call(const Member* m, WORD flags, const std::vector<_variant_t>& args, _variant_t* result, EXCEPINFO* info);
    void Add(std::unique_ptr<Member> m, DISPID id);
    QString m_source;
    std::vector<std::unique_ptr<Member>> m_members;
};

// Builds a VT_DISPATCH variant that takes over the reference `object` holds (for a getter that
// returns a new object).
inline _variant_t Give(IDispatch* object) { return _variant_t(object, false); }

} // namespace tv::com

// An error an automation call failed with, other than one the object raised itself.
class COleException : public CException {
    DECLARE_DYNAMIC(COleException)
public:
    explicit COleException(HRESULT sc = E_FAIL) : m_sc(sc) {}
    CString GetErrorText() const override;
    HRESULT m_sc;
};

// An error the object raised (DISP_E_EXCEPTION), with what it said of it.
class COleDispatchException : public CException {
    DECLARE_DYNAMIC(COleDispatchException)
public:
    explicit COleDispatchException(const EXCEPINFO& info);
    CString GetErrorText() const override;
    WORD m_wCode;
    CString m_strSource;
    CString m_strDescription;
    HRESULT m_scError;
};

[[noreturn]] void AfxThrowOleException(HRESULT sc);
[[noreturn]] void AfxThrowOleDispatchException(const EXCEPINFO& info);

// The framework's holder of one automation object.
class COleDispatchDriver {
public:
    COleDispatchDriver() = default;
    // Attaches without a reference of its own (the caller's reference is taken over when
    // `autoRelease` is TRUE).
    explicit COleDispatchDriver(LPDISPATCH object, BOOL autoRelease = TRUE);
    // Copies hold a reference each.
    COleDispatchDriver(const COleDispatchDriver& other);
    COleDispatchDriver& operator=(const COleDispatchDriver& other);
    ~COleDispatchDriver();

    // Makes a new object of the ProgID's server; FALSE (with `error` set when given) when it
    // cannot be made. An object held before is released first.
    BOOL CreateDispatch(LPCTSTR progId, COleException* error = nullptr);
    // Holds `object`; with `autoRelease` FALSE the driver never releases it.
    void AttachDispatch(LPDISPATCH object, BOOL autoRelease = TRUE);
    // Gives up the object without releasing it; returns it.
    LPDISPATCH DetachDispatch();
    // Releases the object (when the driver owns its reference) and holds none.
    void ReleaseDispatch();

    // Late-bound calls; raise COleDispatchException* or COleException* when they fail.
    // A call on a driver that holds no object raises COleException(E_POINTER).
    _variant_t Invoke(const QString& member, WORD flags, std::initializer_list<_variant_t> args = {}) const;
    _variant_t Invoke(const QString& member, WORD flags, const std::vector<_variant_t>& args) const;
    _variant_t GetProperty(const QString& name, std::initializer_list<_variant_t> index = {}) const;
    void SetProperty(const QString& name, const _variant_t& value, std::initializer_list<_variant_t> index = {}) const;
    _variant_t Call(const QString& method, std::initializer_list<_variant_t> args = {}) const;
    // A property or method that returns an object: the object, with a reference for the caller
    // (raises COleException(DISP_E_TYPEMISMATCH) when the result is not an object).
    LPDISPATCH GetObject(const QString& name, std::initializer_list<_variant_t> args = {}) const;
    // The same by dispatch id.
    _variant_t InvokeHelper(DISPID id, WORD flags, std::initializer_list<_variant_t> args = {}) const;
    _variant_t InvokeHelper(DISPID id, WORD flags, const std::vector<_variant_t>& args) const;
    _variant_t GetProperty(DISPID id, std::initializer_list<_variant_t> index = {}) const;
    void SetProperty(DISPID id, const _variant_t& value, std::initializer_list<_variant_t> index = {}) const;
    LPDISPATCH GetObject(DISPID id, std::initializer_list<_variant_t> args = {}) const;

    LPDISPATCH m_lpDispatch = nullptr;
    BOOL m_bAutoRelease = TRUE;
};
