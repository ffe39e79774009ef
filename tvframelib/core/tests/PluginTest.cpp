/*
 * Drives CGenericWrapper against a real shared library, tvtestplugin, and once against a function
 * exported by the test program itself. SampleWrapper opens the protected operations: Create loads
 * the library and asks a named factory for an object, and the property calls then reach that
 * object through functions looked up by name. The fixture answers message boxes with a responder
 * that records their text, so nothing waits for a user and tests can count the reports. The
 * library must lie in the program's folder, the only place that is searched.
 */
#include "tvframelib/core/GenericWrapper.h"

#include "platform/win32/Path.h"
#include "platform/mfc/Messages.h"
#include "platform/mfc/MsgBox.h"
#include "tvframelib/core/FileLayerBridge.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

// A function the running program itself exports, for wrappers that use the host.
extern "C" __attribute__((visibility("default"))) LONG_PTR TvHostAnswer(void*) { return 42; }

namespace {

// A wrapper as an application writes one: it names the plug-in and calls the protected operations.
class SampleWrapper : public CGenericWrapper {
public:
    explicit SampleWrapper(const char* name, bool useHost = false)
    {
        m_strName = name;
        m_bUseHost = useHost ? TRUE : FALSE;
    }
    using CGenericWrapper::Create;
    using CGenericWrapper::Destroy;
    using CGenericWrapper::GetPropBool;
    using CGenericWrapper::GetPropDouble;
    using CGenericWrapper::GetPropDWord;
    using CGenericWrapper::GetPropInt;
    using CGenericWrapper::GetProperty;
    using CGenericWrapper::GetPropLong;
    using CGenericWrapper::GetPropString;
    using CGenericWrapper::GetPropSysTime;
    using CGenericWrapper::LoadDll;
    using CGenericWrapper::SetConnectionPtr;
    using CGenericWrapper::SetPropBool;
    using CGenericWrapper::SetPropDouble;
    using CGenericWrapper::SetPropDWord;
    using CGenericWrapper::SetProperty;
    using CGenericWrapper::SetPropInt;
    using CGenericWrapper::SetPropLong;
    using CGenericWrapper::SetPropString;
    using CGenericWrapper::SetPropSysTime;
    using CGenericWrapper::m_pObject;
    using CGenericWrapper::m_strFileName;
    using CGenericWrapper::m_strName;
};

class PluginTest : public ::testing::Test {
protected:
    // Texts of the boxes shown during the test, in order.
    std::vector<CString> boxes;
    void SetUp() override
    {
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
    }
    // The responder captures this, so it must be removed before the fixture is destroyed.
    void TearDown() override { tv::SetMessageBoxResponder({}); }
};

// SYSTEMTIME is eight 16-bit fields with no padding, so comparing bytes compares values.
bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(PluginTest, PropertiesTravelThroughTheExportedFunctions)
{
    SampleWrapper w("  tvtestplugin ");
    ASSERT_TRUE(w.Create("CreateSample"));
    // The name is trimmed before use, and the file name is built from it as lib + name + .so.
    EXPECT_EQ(w.m_strName, CString("tvtestplugin"));
    EXPECT_EQ(w.m_strFileName, CString("libtvtestplugin.so"));

    w.SetPropLong("SetNumber", -5);
    EXPECT_EQ(w.GetPropLong("GetNumber"), -5);
    w.SetProperty("SetNumber", 123456);
    EXPECT_EQ(w.GetProperty("GetNumber"), 123456);
    w.SetPropInt("SetCount", 9);
    EXPECT_EQ(w.GetPropInt("GetCount"), 9);
    w.SetPropDWord("SetMask", 0xFFFFFFFFu);
    EXPECT_EQ(w.GetPropDWord("GetMask"), 0xFFFFFFFFu);
    w.SetPropBool("SetFlag", TRUE);
    EXPECT_EQ(w.GetPropBool("GetFlag"), TRUE);
    w.SetPropDouble("SetRate", 2.5);
    // The getter turns an integer result into a double, so the fractional 2.5 is read back in
    // hundredths as 250.
    EXPECT_EQ(w.GetPropDouble("GetRateCents"), 250.0);
    EXPECT_EQ(w.GetPropDouble("GetSeven"), 7.0);

    w.SetPropString("SetText", "Φαρμακείο Αθηνών");
    EXPECT_EQ(w.GetPropString("GetText"), CString("Φαρμακείο Αθηνών"));
    // A null text comes back as an empty string, and a null time further down as an all-zero
    // SYSTEMTIME.
    EXPECT_EQ(w.GetPropString("GetNull"), CString());

    const SYSTEMTIME when{2026, 12, 1, 14, 10, 30, 5, 0};
    w.SetPropSysTime("SetWhen", when);
    EXPECT_TRUE(SameTime(w.GetPropSysTime("GetWhen"), when));
    EXPECT_TRUE(SameTime(w.GetPropSysTime("GetNull"), SYSTEMTIME{}));

    // Results are pointer-sized: a pointer comes back whole.
    EXPECT_EQ(w.GetProperty("GetSelf"), reinterpret_cast<LONG_PTR>(w.m_pObject));

    // The connection is handed over with its own reference.
    _ConnectionPtr connection;
    connection.CreateInstance();
    w.SetConnectionPtr("SetConnection", connection);
    // One reference is held here and one by the plug-in. After the plug-in drops its own, the
    // count must be back at 1.
    EXPECT_EQ(w.GetProperty("GetConnectionUses"), 2);
    EXPECT_EQ(connection.UseCount(), 2);
    w.SetPropLong("DropConnection", 0);
    EXPECT_EQ(connection.UseCount(), 1);

    // Missing functions do nothing and give 0.
    w.SetPropLong("NoSuchSetter", 1);
    EXPECT_EQ(w.GetProperty("NoSuchGetter"), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PluginTest, FactoryResults)
{
    SampleWrapper w("tvtestplugin");
    ASSERT_TRUE(w.Create("CreateSample"));
    void* const object = w.m_pObject;
    // A missing factory leaves the current object in place, whereas a factory that runs and
    // returns null replaces it with null. Destroy still succeeds with no object.
    EXPECT_FALSE(w.Create("NoSuchFactory"));
    EXPECT_EQ(w.m_pObject, object);
    EXPECT_FALSE(w.Create("CreateNothing"));
    EXPECT_EQ(w.m_pObject, nullptr);
    EXPECT_TRUE(w.Destroy());
}

TEST_F(PluginTest, CopiesShareTheObjectSafely)
{
    // Allocated on the heap so that it can be deleted while its copies are still in use. The
    // object must outlive the first two owners and go only with the last.
    SampleWrapper* first = new SampleWrapper("tvtestplugin");
    ASSERT_TRUE(first->Create("CreateSample"));
    first->SetPropLong("SetNumber", 77);
    SampleWrapper second(*first);
    // Starts with another name, so the assignment has to replace what was there.
    SampleWrapper third("other");
    third = *first;
    delete first;
    EXPECT_EQ(second.GetPropLong("GetNumber"), 77);
    second.Destroy();
    EXPECT_EQ(third.GetPropLong("GetNumber"), 77);
}

TEST_F(PluginTest, FailedLoadIsReportedOnce)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"nosuchplugin", "Δεν είναι δυνατόν να φορτωθεί η βιβλιοθήκη 'libnosuchplugin.so'!"},
    };
    for (const auto& [name, text] : cases) {
        boxes.clear();
        SampleWrapper w(name);
        EXPECT_FALSE(w.Create("CreateSample"));
        EXPECT_EQ(w.GetPropString("GetText"), CString());
        EXPECT_EQ(w.GetProperty("GetSeven"), 0);
        EXPECT_FALSE(w.LoadDll());
        // Four calls needed the library, yet only one box appeared: the failure is remembered and
        // not reported again.
        ASSERT_EQ(boxes.size(), 1u) << name;
        EXPECT_EQ(boxes[0], CString(text));
    }

    // Only the program's folder is searched: a name that leads elsewhere is refused, even where
    // a loadable library waits.
    QTemporaryDir elsewhere;
    const QString programFolder = tv::NativePath(tv::ProgramFolder());
    // A genuine library is copied, so the refusal below cannot come from an unloadable file.
    ASSERT_TRUE(QFile::copy(programFolder + "/libtvtestplugin.so", elsewhere.filePath("evil.so")));
    // The wrapper puts lib in front and .so behind, which gives libx/../<path>/evil.so: the x/../
    // part absorbs the prefix and the rest leads to the copied file.
    const QString escape = "x/../" + QDir(programFolder).relativeFilePath(elsewhere.path()) + "/evil";
    boxes.clear();
    SampleWrapper evil(escape.toUtf8().constData());
    EXPECT_FALSE(evil.Create("CreateSample"));
    EXPECT_EQ(boxes.size(), 1u);

    // An empty name is no failure: once named, the wrapper loads.
    SampleWrapper unnamed("   ");
    // Spaces trim to an empty name. This gives FALSE but is not remembered as a failed load, so
    // setting the name afterwards still works.
    EXPECT_FALSE(unnamed.LoadDll());
    unnamed.m_strName = "tvtestplugin";
    EXPECT_TRUE(unnamed.LoadDll());
}

TEST_F(PluginTest, HostProgramExportsTheFunctions)
{
    SampleWrapper w("tvframelib_core_tests", true);
    EXPECT_EQ(w.GetProperty("TvHostAnswer"), 42);
    // TvHostAnswer returns an integer, so 42.0 shows that the result is converted and not read as
    // a floating-point return. No Create is needed: the first property call does the loading.
    EXPECT_EQ(w.GetPropDouble("TvHostAnswer"), 42.0);
    EXPECT_EQ(w.m_strFileName, CString("tvframelib_core_tests.exe"));
    EXPECT_TRUE(boxes.empty());
}

} // namespace
