#include "platform/com/Dispatch.h"

#include "platform/win32/ComRegistry.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>

#include <type_traits>

ULONG IDispatch::AddRef()
{
    return ++m_refs;
}

ULONG IDispatch::Release()
{
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

IDispatch::~IDispatch() = default;

HRESULT IDispatch::GetIDsOfNames(const QString&, DISPID* id)
{
    if (id)
        *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

HRESULT IDispatch::InvokeId(DISPID, WORD, const std::vector<_variant_t>&, _variant_t*, EXCEPINFO*)
{
    return DISP_E_MEMBERNOTFOUND;
}

namespace tv::com {

namespace {

struct Registry {
    QMutex lock;
    QHash<QString, ServerFactory> servers;   // by ProgID, lower case
};

Registry& Servers()
{
    static Registry registry;
    return registry;
}

} // namespace

void RegisterServer(const QString& progId, ServerFactory factory)
{
    Registry& r = Servers();
    QMutexLocker hold(&r.lock);
    r.servers.insert(progId.toLower(), std::move(factory));
}

void UnregisterServer(const QString& progId)
{
    Registry& r = Servers();
    QMutexLocker hold(&r.lock);
    r.servers.remove(progId.toLower());
}

bool IsServerRegistered(const QString& progId)
{
    Registry& r = Servers();
    QMutexLocker hold(&r.lock);
    return r.servers.contains(progId.toLower());
}

HRESULT CreateInstance(const QString& progId, IDispatch** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (progId.trimmed().isEmpty())
        return CO_E_CLASSSTRING;
    ServerFactory factory;
    {
        Registry& r = Servers();
        QMutexLocker hold(&r.lock);
        const auto it = r.servers.constFind(progId.toLower());
        if (it == r.servers.constEnd())
            return REGDB_E_CLASSNOTREG;
        factory = it.value();
    }
    // The factory runs outside the lock: a server may create other objects as it starts.
    IDispatch* made = factory();
    if (!made)
        return E_FAIL;
    *object = made;
    return S_OK;
}

const _variant_t& DispArgs::operator[](size_t i) const
{
    return i < m_args.size() ? m_args[i] : vtMissing;
}

bool DispArgs::Has(size_t i) const
{
    if (i >= m_args.size())
        return false;
    const _variant_t& v = m_args[i];
    return !(v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND);
}

namespace {

const _variant_t& Required(const DispArgs& args, size_t i)
{
    if (!args.Has(i))
        throw _com_error(DISP_E_PARAMNOTFOUND);
    return args[i];
}

template <typename T>
T Converted(const _variant_t& v)
{
    try {
        return static_cast<T>(v);
    } catch (const _com_error&) {
        throw _com_error(DISP_E_TYPEMISMATCH);
    }
}

} // namespace

QString DispArgs::Text(size_t i) const
{
    const _variant_t& v = Required(*this, i);
    if (v.vt == VT_BSTR)
        return v.BstrText();
    if (v.vt == VT_NULL || v.vt == VT_DISPATCH || (v.vt & VT_ARRAY))
        throw _com_error(DISP_E_TYPEMISMATCH);
    return Converted<_bstr_t>(v).qt();
}

long DispArgs::Long(size_t i) const
{
    return Converted<long>(Required(*this, i));
}

double DispArgs::Double(size_t i) const
{
    return Converted<double>(Required(*this, i));
}

bool DispArgs::Bool(size_t i) const
{
    return Converted<bool>(Required(*this, i));
}

IDispatch* DispArgs::Object(size_t i) const
{
    const _variant_t& v = Required(*this, i);
    if (v.vt != VT_DISPATCH || !v.pdispVal)
        throw _com_error(DISP_E_TYPEMISMATCH);
    return v.pdispVal;
}

struct DispatchObject::Member {
    QString key;   // lower case
    DISPID id = DISPID_UNKNOWN;
    Getter get;
    Setter put;
    Method call;
};

DispatchObject::DispatchObject(QString source) : m_source(std::move(source)) {}

DispatchObject::~DispatchObject() = default;

void DispatchObject::Add(std::unique_ptr<Member> m, DISPID id)
{
    // Members without an id of their own get one past those a type library would use.
    m->id = id != DISPID_UNKNOWN ? id : static_cast<DISPID>(0x60020000 + m_members.size());
    m_members.push_back(std::move(m));
}

void DispatchObject::AddProperty(const QString& name, Getter get, Setter put, DISPID id)
{
    auto m = std::make_unique<Member>();
    m->key = name.toLower();
    m->get = std::move(get);
    m->put = std::move(put);
    Add(std::move(m), id);
}

void DispatchObject::AddMethod(const QString& name, Method call, DISPID id)
{
    auto m = std::make_unique<Member>();
    m->key = name.toLower();
    m->call = std::move(call);
    Add(std::move(m), id);
}

HRESULT DispatchObject::GetIDsOfNames(const QString& member, DISPID* id)
{
    const Member* m = Find(member);
    if (id)
        *id = m ? m->id : DISPID_UNKNOWN;
    return m ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT DispatchObject::InvokeId(DISPID id, WORD flags, const std::vector<_variant_t>& args, _variant_t* result,
                                 EXCEPINFO* info)
{
    for (const auto& m : m_members)
        if (m->id == id)
            return Call(m.get(), flags, args, result, info);
    return DISP_E_MEMBERNOTFOUND;
}

const DispatchObject::Member* DispatchObject::Find(const QString& name) const
{
    const QString key = name.toLower();
    for (const auto& m : m_members)
        if (m->key == key)
            return m.get();
    return nullptr;
}

bool DispatchObject::HasMember(const QString& name) const
{
    return Find(name) != nullptr;
}

void DispatchObject::Fail(const QString& description, HRESULT code) const
{
    throw _com_error(code, description, m_source);
}

HRESULT DispatchObject::Invoke(const QString& member, WORD flags, const std::vector<_variant_t>& args,
                               _variant_t* result, EXCEPINFO* info)
{
    const Member* m = Find(member);
    if (!m)
        return DISP_E_MEMBERNOTFOUND;
    return Call(m, flags, args, result, info);
}

HRESULT DispatchObject::Call(const Member* m, WORD flags, const std::vector<_variant_t>& args, _variant_t* result,
                             EXCEPINFO* info)
{
    // The object may be released by what the member does (a Quit, a Close): keep it alive.
    AddRef();
    struct Hold {
        IDispatch* self;
        ~Hold() { self->Release(); }
    } hold{this};
    try {
        _variant_t r;
        if (flags & DISPATCH_PROPERTYPUT) {
            if (!m->put)
                return DISP_E_MEMBERNOTFOUND;
            if (args.empty())
                return DISP_E_BADPARAMCOUNT;
            const std::vector<_variant_t> index(args.begin(), args.end() - 1);
            m->put(DispArgs(index), args.back());
        } else if (m->call && (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) {
            r = m->call(DispArgs(args));
        } else if (m->get && (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) {
            r = m->get(DispArgs(args));
        } else {
            return DISP_E_MEMBERNOTFOUND;
        }
        if (result)
            *result = std::move(r);
        return S_OK;
    } catch (const _com_error& e) {
        const HRESULT hr = e.Error();
        // Argument errors are answered as they are; anything else is the object's own error.
        if (hr == DISP_E_PARAMNOTFOUND || hr == DISP_E_TYPEMISMATCH || hr == DISP_E_BADPARAMCOUNT ||
            hr == DISP_E_BADINDEX || hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_OVERFLOW) {
            if (e.Description().qt().isEmpty())
                return hr;
        }
        if (info) {
            info->wCode = 0;
            info->scode = hr;
            info->bstrSource = e.Source().qt().isEmpty() ? m_source : e.Source().qt();
            info->bstrDescription = e.Description().qt();
        }
        return DISP_E_EXCEPTION;
    } catch (CException* e) {
        if (info) {
            info->wCode = 0;
            info->scode = E_FAIL;
            info->bstrSource = m_source;
            info->bstrDescription = e->GetErrorText().qt();
        }
        e->Delete();
        return DISP_E_EXCEPTION;
    } catch (const std::exception& e) {
        if (info) {
            info->wCode = 0;
            info->scode = E_FAIL;
            info->bstrSource = m_source;
            info->bstrDescription = QString::fromLocal8Bit(e.what());
        }
        return DISP_E_EXCEPTION;
    }
}

} // namespace tv::com

IMPLEMENT_DYNAMIC(COleException, CException)
IMPLEMENT_DYNAMIC(COleDispatchException, CException)

CString COleException::GetErrorText() const
{
    return CString(QStringLiteral("Automation error 0x%1").arg(static_cast<quint32>(m_sc), 8, 16, QLatin1Char('0')));
}

COleDispatchException::COleDispatchException(const EXCEPINFO& info)
    : m_wCode(info.wCode), m_strSource(info.bstrSource), m_strDescription(info.bstrDescription), m_scError(info.scode)
{
}

CString COleDispatchException::GetErrorText() const
{
    return m_strDescription;
}

void AfxThrowOleException(HRESULT sc)
{
    throw new COleException(sc);
}

void AfxThrowOleDispatchException(const EXCEPINFO& info)
{
    throw new COleDispatchException(info);
}

COleDispatchDriver::COleDispatchDriver(LPDISPATCH object, BOOL autoRelease)
    : m_lpDispatch(object), m_bAutoRelease(autoRelease)
{
}

COleDispatchDriver::COleDispatchDriver(const COleDispatchDriver& other)
    : m_lpDispatch(other.m_lpDispatch), m_bAutoRelease(TRUE)
{
    if (m_lpDispatch)
        m_lpDispatch->AddRef();
}

COleDispatchDriver& COleDispatchDriver::operator=(const COleDispatchDriver& other)
{
    if (this != &other) {
        if (other.m_lpDispatch)
            other.m_lpDispatch->AddRef();
        ReleaseDispatch();
        m_lpDispatch = other.m_lpDispatch;
        m_bAutoRelease = TRUE;
    }
    return *this;
}

COleDispatchDriver::~COleDispatchDriver()
{
    ReleaseDispatch();
}

BOOL COleDispatchDriver::CreateDispatch(LPCTSTR progId, COleException* error)
{
    ReleaseDispatch();
    IDispatch* made = nullptr;
    const HRESULT hr = tv::com::CreateInstance(QString(CString(progId).qt()), &made);
    if (FAILED(hr)) {
        if (error)
            error->m_sc = hr;
        return FALSE;
    }
    AttachDispatch(made, TRUE);
    return TRUE;
}

void COleDispatchDriver::AttachDispatch(LPDISPATCH object, BOOL autoRelease)
{
    ReleaseDispatch();
    m_lpDispatch = object;
    m_bAutoRelease = autoRelease;
}

LPDISPATCH COleDispatchDriver::DetachDispatch()
{
    LPDISPATCH object = m_lpDispatch;
    m_lpDispatch = nullptr;
    return object;
}

void COleDispatchDriver::ReleaseDispatch()
{
    LPDISPATCH object = m_lpDispatch;
    m_lpDispatch = nullptr;
    if (object && m_bAutoRelease)
        object->Release();
}

namespace {

template <typename Key>
_variant_t Dispatched(LPDISPATCH object, const Key& key, WORD flags, const std::vector<_variant_t>& args)
{
    if (!object)
        AfxThrowOleException(E_POINTER);
    _variant_t result;
    EXCEPINFO info;
    HRESULT hr;
    if constexpr (std::is_same_v<Key, DISPID>)
        hr = object->InvokeId(key, flags, args, &result, &info);
    else
        hr = object->Invoke(key, flags, args, &result, &info);
    if (hr == DISP_E_EXCEPTION)
        AfxThrowOleDispatchException(info);
    if (FAILED(hr))
        AfxThrowOleException(hr);
    return result;
}

LPDISPATCH ObjectOf(const _variant_t& r)
{
    if (r.vt != VT_DISPATCH || !r.pdispVal)
        AfxThrowOleException(DISP_E_TYPEMISMATCH);
    r.pdispVal->AddRef();
    return r.pdispVal;
}

} // namespace

_variant_t COleDispatchDriver::Invoke(const QString& member, WORD flags, const std::vector<_variant_t>& args) const
{
    return Dispatched(m_lpDispatch, member, flags, args);
}

_variant_t COleDispatchDriver::InvokeHelper(DISPID id, WORD flags, const std::vector<_variant_t>& args) const
{
    return Dispatched(m_lpDispatch, id, flags, args);
}

_variant_t COleDispatchDriver::InvokeHelper(DISPID id, WORD flags, std::initializer_list<_variant_t> args) const
{
    return InvokeHelper(id, flags, std::vector<_variant_t>(args));
}

_variant_t COleDispatchDriver::GetProperty(DISPID id, std::initializer_list<_variant_t> index) const
{
    return InvokeHelper(id, DISPATCH_PROPERTYGET, index);
}

void COleDispatchDriver::SetProperty(DISPID id, const _variant_t& value, std::initializer_list<_variant_t> index) const
{
    std::vector<_variant_t> args(index);
    args.push_back(value);
    InvokeHelper(id, DISPATCH_PROPERTYPUT, args);
}

LPDISPATCH COleDispatchDriver::GetObject(DISPID id, std::initializer_list<_variant_t> args) const
{
    return ObjectOf(InvokeHelper(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args));
}

_variant_t COleDispatchDriver::Invoke(const QString& member, WORD flags, std::initializer_list<_variant_t> args) const
{
    return Invoke(member, flags, std::vector<_variant_t>(args));
}

_variant_t COleDispatchDriver::GetProperty(const QString& name, std::initializer_list<_variant_t> index) const
{
    return Invoke(name, DISPATCH_PROPERTYGET, index);
}

void COleDispatchDriver::SetProperty(const QString& name, const _variant_t& value, std::initializer_list<_variant_t> index) const
{
    std::vector<_variant_t> args(index);
    args.push_back(value);
    Invoke(name, DISPATCH_PROPERTYPUT, args);
}

_variant_t COleDispatchDriver::Call(const QString& method, std::initializer_list<_variant_t> args) const
{
    return Invoke(method, DISPATCH_METHOD, args);
}

LPDISPATCH COleDispatchDriver::GetObject(const QString& name, std::initializer_list<_variant_t> args) const
{
    return ObjectOf(Invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args));
}
