// Automation objects: late-bound calls by name, references, arguments left out, the errors a
// failed call raises, and the servers registered under a ProgID.
#include "platform/com/Dispatch.h"

#include <gtest/gtest.h>

namespace {

int g_alive = 0;

// A small server object: a value, a list of child objects, a method that fails.
class Counter : public tv::com::DispatchObject {
public:
    Counter() : DispatchObject(QStringLiteral("Test.Counter"))
    {
        ++g_alive;
        AddProperty(QStringLiteral("Value"), [this](const tv::com::DispArgs&) { return _variant_t(m_value); },
                    [this](const tv::com::DispArgs&, const _variant_t& v) { m_value = static_cast<long>(v); });
        AddMethod(QStringLiteral("Add"), [this](const tv::com::DispArgs& a) {
            m_value += a.Long(0) + a.Long(1, 0);
            return _variant_t(m_value);
        });
        // Item(i): a new child each time, handed over with its one reference.
        AddProperty(QStringLiteral("Item"), [](const tv::com::DispArgs& a) {
            if (a.Long(0) < 1)
                throw _com_error(DISP_E_BADINDEX);
            auto* child = new Counter;
            child->m_value = a.Long(0);
            return tv::com::Give(child);
        });
        AddMethod(QStringLiteral("Twice"), [this](const tv::com::DispArgs&) { return _variant_t(2 * m_value); }, 188);
        AddMethod(QStringLiteral("Break"), [this](const tv::com::DispArgs&) -> _variant_t { Fail(QStringLiteral("Η λειτουργία απέτυχε")); });
        AddMethod(QStringLiteral("Names"), [](const tv::com::DispArgs& a) {
            QStringList out;
            for (const _variant_t& v : a[0].Array())
                out << v.BstrText();
            return _variant_t(out.join(QLatin1Char('|')));
        });
    }
    ~Counter() override { --g_alive; }
    long m_value = 0;
};

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_alive = 0;
        tv::com::RegisterServer(QStringLiteral("Test.Counter"), [] { return new Counter; });
    }
    void TearDown() override
    {
        tv::com::UnregisterServer(QStringLiteral("Test.Counter"));
        EXPECT_EQ(g_alive, 0) << "an object was leaked";
    }
};

template <typename E>
HRESULT CodeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (E* e) {
        HRESULT hr;
        if constexpr (std::is_same_v<E, COleException>)
            hr = e->m_sc;
        else
            hr = e->m_scError;
        e->Delete();
        return hr;
    }
    return S_OK;
}

} // namespace

TEST_F(DispatchTest, CallsByNameIgnoringCaseWithArgumentsLeftOut)
{
    COleDispatchDriver d;
    ASSERT_TRUE(d.CreateDispatch(_T("test.COUNTER")));
    d.SetProperty(QStringLiteral("value"), _variant_t(5L));
    EXPECT_EQ(static_cast<long>(d.Call(QStringLiteral("ADD"), {_variant_t(2L)})), 7);
    EXPECT_EQ(static_cast<long>(d.Call(QStringLiteral("Add"), {_variant_t(1L), _variant_t(short(2))})), 10);
    // An optional argument passed as the missing variant counts as left out.
    EXPECT_EQ(static_cast<long>(d.Call(QStringLiteral("Add"), {_variant_t(1L), vtMissing})), 11);
    EXPECT_EQ(static_cast<long>(d.GetProperty(QStringLiteral("Value"))), 11);
    const _variant_t names = _variant_t::FromArray({_variant_t(QStringLiteral("α")), _variant_t(QStringLiteral("β"))});
    EXPECT_EQ(d.Call(QStringLiteral("Names"), {names}).BstrText(), QStringLiteral("α|β"));
    EXPECT_EQ(_variant_t(names), names);

    // By dispatch id: the id the server declared, and the one a member without an id was given.
    EXPECT_EQ(static_cast<long>(d.InvokeHelper(188, DISPATCH_METHOD)), 22);
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(d.m_lpDispatch->GetIDsOfNames(QStringLiteral("value"), &id), S_OK);
    d.SetProperty(id, _variant_t(1L));
    EXPECT_EQ(static_cast<long>(d.GetProperty(id)), 1);
    EXPECT_EQ(d.m_lpDispatch->GetIDsOfNames(QStringLiteral("Nothing"), &id), DISP_E_UNKNOWNNAME);
}

TEST_F(DispatchTest, FailuresRaiseTheFrameworkExceptions)
{
    COleDispatchDriver d;
    COleException why;
    EXPECT_FALSE(d.CreateDispatch(_T("Excel.Nowhere"), &why));
    EXPECT_EQ(why.m_sc, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CodeOf<COleException>([&] { d.GetProperty(QStringLiteral("Value")); }), E_POINTER);

    ASSERT_TRUE(d.CreateDispatch(_T("Test.Counter")));
    struct Case {
        const char* what;
        std::function<void()> call;
        HRESULT ole;        // COleException's code, or S_OK
        HRESULT dispatch;   // COleDispatchException's code, or S_OK
    } cases[] = {
        {"unknown member", [&] { d.Call(QStringLiteral("Nothing")); }, DISP_E_MEMBERNOTFOUND, S_OK},
        {"required argument left out", [&] { d.Call(QStringLiteral("Add")); }, DISP_E_PARAMNOTFOUND, S_OK},
        {"text where a number goes", [&] { d.Call(QStringLiteral("Add"), {_variant_t(QStringLiteral("x"))}); }, DISP_E_TYPEMISMATCH, S_OK},
        {"write to a read-only property", [&] { d.SetProperty(QStringLiteral("Item"), _variant_t(1L)); }, DISP_E_MEMBERNOTFOUND, S_OK},
        {"index out of range", [&] { d.GetProperty(QStringLiteral("Item"), {_variant_t(0L)}); }, DISP_E_BADINDEX, S_OK},
        {"the object's own error", [&] { d.Call(QStringLiteral("Break")); }, S_OK, E_FAIL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodeOf<COleException>([&] { EXPECT_EQ(CodeOf<COleDispatchException>(c.call), c.dispatch) << c.what; }), c.ole) << c.what;
    }
    try {
        d.Call(QStringLiteral("Break"));
        ADD_FAILURE();
    } catch (COleDispatchException* e) {
        EXPECT_EQ(e->m_strDescription.qt(), QStringLiteral("Η λειτουργία απέτυχε"));
        EXPECT_EQ(e->m_strSource.qt(), QStringLiteral("Test.Counter"));
        e->Delete();
    }
}

TEST_F(DispatchTest, ReferencesKeepObjectsAliveAndFreeThemOnce)
{
    COleDispatchDriver parent;
    ASSERT_TRUE(parent.CreateDispatch(_T("Test.Counter")));
    LPDISPATCH item = parent.GetObject(QStringLiteral("Item"), {_variant_t(3L)});
    EXPECT_EQ(g_alive, 2);
    {
        COleDispatchDriver child(item);          // takes over GetObject's reference
        COleDispatchDriver copy = child;         // a reference of its own
        _variant_t held(item);                   // and one more in a variant
        _variant_t moved = std::move(held);
        child.ReleaseDispatch();
        EXPECT_EQ(static_cast<long>(copy.GetProperty(QStringLiteral("Value"))), 3);
        EXPECT_EQ(moved.Dispatch(), item);
        EXPECT_EQ(g_alive, 2);
    }
    EXPECT_EQ(g_alive, 1);

    // A driver attached without auto-release leaves the reference with its owner.
    LPDISPATCH kept = parent.GetObject(QStringLiteral("Item"), {_variant_t(1L)});
    {
        COleDispatchDriver borrowed;
        borrowed.AttachDispatch(kept, FALSE);
    }
    EXPECT_EQ(g_alive, 2);
    COleDispatchDriver owner;
    owner.AttachDispatch(kept);
    EXPECT_EQ(owner.DetachDispatch(), kept);
    kept->Release();
    EXPECT_EQ(g_alive, 1);
    // A dispatch variant does not convert to a number or a text.
    _variant_t v(parent.m_lpDispatch);
    EXPECT_THROW(v.ChangeType(VT_BSTR), _com_error);
}
