// CXWinVersion over the version records the layer reports for each Windows version.
#include "tvframelib/core/WinVersion.h"

#include "platform/win32/WinVersionInfo.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reads the record again on the next construction.
class FreshWinVersion : public CXWinVersion {
public:
    // The flag is static and shared by all CXWinVersion objects. Without this reset a test would
    // go on seeing the record that an earlier test had loaded.
    static void Forget() { m_bInitialized = 0; }
    static bool Initialized() { return m_bInitialized != 0; }
};

struct Record {
    DWORD platform;
    DWORD major;
    DWORD minor;
    DWORD build;
    const char* servicePack;
    WORD suite;
    BYTE product;
};

OSVERSIONINFOEXA MakeRecord(const Record& r)
{
    // Zeroing the whole record and copying at most size - 1 characters keeps the service pack text
    // terminated. wServicePackMajor stays 0, so any pack number the tests get back must come from
    // the text.
    OSVERSIONINFOEXA info{};
    info.dwPlatformId = r.platform;
    info.dwMajorVersion = r.major;
    info.dwMinorVersion = r.minor;
    info.dwBuildNumber = r.build;
    std::strncpy(info.szCSDVersion, r.servicePack, sizeof info.szCSDVersion - 1);
    info.wSuiteMask = r.suite;
    info.wProductType = r.product;
    return info;
}

class WinVersionTest : public ::testing::Test {
protected:
    // The lambda holds its own copy of the record, so the source stays valid after this method
    // returns. The new record is seen by the next CXWinVersion constructed, not by objects or
    // flags set up earlier.
    void Install(const Record& r)
    {
        const OSVERSIONINFOEXA info = MakeRecord(r);
        tv::SetOsVersionSource([info] { return std::optional<OSVERSIONINFOEXA>(info); });
        FreshWinVersion::Forget();
    }
    void TearDown() override
    {
        // An empty source brings back the default record. Clearing the flag as well keeps this
        // test's record from reaching the next test.
        tv::SetOsVersionSource({});
        FreshWinVersion::Forget();
    }
};

constexpr DWORD k9x = VER_PLATFORM_WIN32_WINDOWS;
constexpr DWORD kNT = VER_PLATFORM_WIN32_NT;

TEST_F(WinVersionTest, CodesAndNames)
{
    // The codes fall into groups: 1 to 7 for the Windows 9x line, 101 to 105 for NT, 201 for CE,
    // and 0 for whatever is not recognised. Within one 9x version the build decides: for 4.10,
    // build 1998 gives 4, 2000 gives 5, 2222 gives 6, while 1500 lies below the known range and
    // gives 0.
    const struct {
        Record record;
        int code;
        const char* name;
    } cases[] = {
        {{k9x, 4, 0, 950, "", 0, 0}, 1, "Windows 95"},
        {{k9x, 4, 0, 0x04000000 | 951, "", 0, 0}, 2, "Windows 95 SP1"},  // high word ignored
        {{k9x, 4, 0, 1080, "", 0, 0}, 2, "Windows 95 SP1"},
        {{k9x, 4, 3, 1111, "", 0, 0}, 3, "Windows 95 OSR2"},
        {{k9x, 4, 0, 900, "", 0, 0}, 0, "unknown Windows version"},
        {{k9x, 4, 10, 1998, "", 0, 0}, 4, "Windows 98"},
        {{k9x, 4, 10, 2000, "", 0, 0}, 5, "Windows 98 SP1"},
        {{k9x, 4, 10, 2222, "", 0, 0}, 6, "Windows 98 SE"},
        {{k9x, 4, 10, 1500, "", 0, 0}, 0, "unknown Windows version"},
        {{k9x, 4, 90, 3000, "", 0, 0}, 7, "Windows ME"},
        {{kNT, 3, 51, 1057, "", 0, 0}, 101, "Windows NT 3.51"},
        {{kNT, 4, 0, 1381, "Service Pack 6", 0, 0}, 102, "Windows NT 4"},
        {{kNT, 5, 0, 2195, "Service Pack 4", 0, 1}, 103, "Windows 2000"},
        {{kNT, 5, 1, 2600, "Service Pack 2", 0, 1}, 104, "Windows XP"},
        {{kNT, 5, 2, 3790, "", 0, 3}, 105, "Windows Server 2003"},
        {{kNT, 6, 1, 7601, "Service Pack 1", 0, 1}, 0, "unknown Windows version"},
        {{VER_PLATFORM_WIN32_CE, 5, 0, 1, "", 0, 0}, 201, "Windows CE"},
        {{VER_PLATFORM_WIN32s, 3, 10, 1, "", 0, 0}, 0, "unknown Windows version"},
    };
    for (const auto& c : cases) {
        Install(c.record);
        const CXWinVersion v;
        EXPECT_EQ(v.GetWinVersion(), c.code) << c.name << " build " << c.record.build;
        EXPECT_EQ(v.GetWinVersionString(), CString(c.name));
        EXPECT_EQ(v.GetMajorVersion(), static_cast<int>(c.record.major));
        EXPECT_EQ(v.GetMinorVersion(), static_cast<int>(c.record.minor));
        // Only the low word is the build number. 0x04000000 | 951 must come back as 951, and an NT
        // build such as 2600 passes through the mask unchanged.
        EXPECT_EQ(v.GetBuildNumber(), static_cast<int>(c.record.build & 0xFFFF));
    }
}

TEST_F(WinVersionTest, Predicates)
{
    // The rows mark the borders between the predicates. XP with the personal suite bit is Home, XP
    // as a workstation without it is Pro, and XP with product type 3 is neither. IsXPSP2 wants
    // exactly pack 2 on XP: pack 3 fails it, and so does pack 2 on 5.2 or 6.0. The "or later"
    // tests compare versions, so 10.0 passes them although it has no name of its own.
    const struct {
        Record record;
        BOOL xp, home, pro, sp2, server2003, w2kOrLater, xpOrLater;
    } cases[] = {
        {{kNT, 5, 1, 2600, "Service Pack 2", VER_SUITE_PERSONAL, 1}, 1, 1, 0, 1, 0, 1, 1},
        {{kNT, 5, 1, 2600, "Service Pack 3", VER_SUITE_SINGLEUSERTS, 1}, 1, 0, 1, 0, 0, 1, 1},
        {{kNT, 5, 1, 2600, "", 0, 3}, 1, 0, 0, 0, 0, 1, 1},
        {{kNT, 5, 0, 2195, "Service Pack 4", 0, 1}, 0, 0, 0, 0, 0, 1, 0},
        {{kNT, 5, 2, 3790, "Service Pack 2", 0, 3}, 0, 0, 0, 0, 1, 1, 1},
        {{kNT, 6, 0, 6002, "Service Pack 2", 0, 1}, 0, 0, 0, 0, 0, 1, 1},  // Vista
        {{kNT, 10, 0, 19045, "", 0, 1}, 0, 0, 0, 0, 0, 1, 1},
        {{kNT, 4, 0, 1381, "Service Pack 6", 0, 0}, 0, 0, 0, 0, 0, 0, 0},
        {{k9x, 4, 90, 3000, " A ", 0, 0}, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Install(c.record);
        const CXWinVersion v;
        // The description is built once and attached to each check, so a failure tells which row
        // of the table it came from.
        const auto what = testing::Message() << c.record.major << "." << c.record.minor << " "
                                             << c.record.servicePack;
        EXPECT_EQ(v.IsXP(), c.xp) << what;
        EXPECT_EQ(v.IsXPHome(), c.home) << what;
        EXPECT_EQ(v.IsXPPro(), c.pro) << what;
        EXPECT_EQ(v.IsXPSP2(), c.sp2) << what;
        EXPECT_EQ(v.IsWin2003(), c.server2003) << what;
        EXPECT_EQ(v.IsWin2KorLater(), c.w2kOrLater) << what;
        EXPECT_EQ(v.IsXPorLater(), c.xpOrLater) << what;
    }
}

TEST_F(WinVersionTest, ServicePack)
{
    Install({kNT, 5, 1, 2600, "Service Pack 2", 0, 1});
    EXPECT_EQ(CXWinVersion().GetServicePackNT(), 2);
    EXPECT_EQ(CXWinVersion().GetServicePackString(), CString("Service Pack 2"));
    // The number may have more than one digit, and the text after it is ignored: "Service Pack 12,
    // v.3244" gives 12, not 1 or 3244.
    Install({kNT, 5, 1, 2600, "Service Pack 12, v.3244", 0, 1});
    EXPECT_EQ(CXWinVersion().GetServicePackNT(), 12);
    Install({kNT, 5, 1, 2600, "", 0, 1});
    EXPECT_EQ(CXWinVersion().GetServicePackNT(), 0);
    EXPECT_EQ(CXWinVersion().GetServicePackString(), CString(""));

    // 128 characters without a terminator stay within the record.
    OSVERSIONINFOEXA info = MakeRecord({kNT, 5, 1, 2600, "", 0, 1});
    // MakeRecord always leaves a terminator, so this record is filled and installed by hand. The
    // text holds no digits, hence pack 0, and the string may not run past the 128 characters of
    // the field.
    std::memset(info.szCSDVersion, 'x', sizeof info.szCSDVersion);
    tv::SetOsVersionSource([info] { return std::optional<OSVERSIONINFOEXA>(info); });
    FreshWinVersion::Forget();
    EXPECT_EQ(CXWinVersion().GetServicePackNT(), 0);
    EXPECT_LE(CXWinVersion().GetServicePackString().GetLength(), 128);
}

TEST_F(WinVersionTest, RecordIsReadOnceAndAgainAfterAFailure)
{
    // An empty optional stands for a failed read. The flag must then stay unset, and the object
    // answers 0 and FALSE.
    tv::SetOsVersionSource([] { return std::optional<OSVERSIONINFOEXA>(); });
    FreshWinVersion::Forget();
    {
        const CXWinVersion v;
        EXPECT_FALSE(FreshWinVersion::Initialized());
        EXPECT_EQ(v.GetWinVersion(), 0);
        EXPECT_EQ(v.GetMajorVersion(), 0);
        EXPECT_FALSE(v.IsWin2KorLater());
    }
    // The next construction tries again; later ones keep the first record read.
    tv::SetOsVersionSource({});
    // There is no Forget between the failure and this construction, so getting XP here proves that
    // a failed read is not remembered.
    EXPECT_EQ(CXWinVersion().GetWinVersion(), CXWinVersion::WXP);
    EXPECT_TRUE(FreshWinVersion::Initialized());
    const OSVERSIONINFOEXA nt4 = MakeRecord({kNT, 4, 0, 1381, "", 0, 0});
    // The source now reports NT 4, but the flag is already set, so the answer must remain XP.
    tv::SetOsVersionSource([nt4] { return std::optional<OSVERSIONINFOEXA>(nt4); });
    EXPECT_EQ(CXWinVersion().GetWinVersion(), CXWinVersion::WXP);
}

TEST_F(WinVersionTest, DefaultRecordIsXPProfessionalSP3)
{
    tv::SetOsVersionSource({});
    FreshWinVersion::Forget();
    const CXWinVersion v;
    EXPECT_EQ(v.GetWinVersionString(), CString("Windows XP"));
    EXPECT_TRUE(v.IsXPPro());
    EXPECT_EQ(v.GetServicePackNT(), 3);
    EXPECT_EQ(v.GetBuildNumber(), 2600);
}

TEST(WinVersionInfo, SizeDecidesWhatIsFilled)
{
    OSVERSIONINFOEXA info;
    // The filler shows which fields the call leaves alone: an untouched WORD still reads 0x5A5A.
    std::memset(&info, 0x5A, sizeof info);
    // The caller states the size of its record before the call, and that size alone selects the
    // basic or the extended form. The memset above has also overwritten this field, so it has to
    // be set afterwards.
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    ASSERT_TRUE(GetVersionEx(reinterpret_cast<LPOSVERSIONINFOA>(&info)));
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.wServicePackMajor, 0x5A5A);  // beyond the basic record: untouched
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    ASSERT_TRUE(GetVersionEx(reinterpret_cast<LPOSVERSIONINFOA>(&info)));
    EXPECT_EQ(info.wServicePackMajor, 3);
    EXPECT_EQ(info.wProductType, VER_NT_WORKSTATION);
    // 100 matches neither form, since the basic record takes 148 bytes and the extended one 156,
    // so the call must fail.
    info.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionEx(reinterpret_cast<LPOSVERSIONINFOA>(&info)));
    EXPECT_FALSE(GetVersionEx(nullptr));
}

} // namespace
