// The reading side of a print file: the page index, the shown lines of a page (control
// sequences stripped, OEM converted), growth while a report writes, and the companion lines.
#include "tvframelib/print/PrintFileReader.h"
#include "tvframelib/print/PrtSetup.h"
#include "tvframelib/print/tests/PrintTestSupport.h"

#include "tests/support/TempDrives.h"

#include <gtest/gtest.h>

namespace {

class PrintFileReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_drives.MapDrive(u'C');
        tv::test::UseFixturePrinter();
        m_reader.m_strFileName = "C:\\Print\\report.txt";
        m_reader.m_strXnfFileName = "C:\\Print\\report.XNF";
        m_reader.m_strPrinterCode = "epson";  // codes are matched without regard to case
        m_reader.m_nOpenRetryMs = 0;
    }
    void TearDown() override { CTVSession::m_saPrtSetup.RemoveAll(); }
    void Write(const QByteArray& bytes) { ASSERT_TRUE(m_drives.Write(QStringLiteral("C:\\Print\\report.txt"), bytes)); }
    QStringList Page(int n)
    {
        std::vector<CString> lines;
        QStringList shown;
        if (!m_reader.ReadPage(n, lines))
            return {QStringLiteral("<unreadable>")};
        for (const CString& line : lines)
            shown << QString(line);
        return shown;
    }

    tv::test::TempDrives m_drives;
    CPrintFileReader m_reader;
};

TEST_F(PrintFileReader, IndexesThePagesAndShowsTheirLinesAsPrinted)
{
    const auto pages = tv::test::FixturePages();
    const QByteArray bytes = tv::test::PrintFileBytes(pages);
    Write(bytes);
    m_reader.InitRead();
    ASSERT_EQ(3, m_reader.GetPageCount());
    EXPECT_EQ(0u, m_reader.GetPageOffset(1));
    EXPECT_EQ(DWORD(bytes.indexOf('\f')), m_reader.GetPageOffset(2));
    EXPECT_EQ(DWORD(bytes.indexOf('\f', bytes.indexOf('\f') + 1)), m_reader.GetPageOffset(3));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(pages[size_t(n - 1)] + QStringList{QString()}, Page(n)) << "page " << n;
    EXPECT_EQ(QStringList{QStringLiteral("<unreadable>")}, Page(4));

    // Without a printer definition the sequences are shown as they stand.
    m_reader.m_strPrinterCode.Empty();
    EXPECT_EQ(FromAnsi(QByteArray(tv::test::kSetup)) + CString(pages[0][0]), CString(Page(1).value(0)));
}

TEST_F(PrintFileReader, RemovingASequenceOrFormFeedLeavesNoSequenceBehind)
{
    // The fixture printer: setup ESC @, reset ESC 2, compressed SI ... DC2.
    const struct {
        const char* bytes;
        const char* shown;
    } cases[] = {
        {"\x1b\f@text", "text"},                 // a form feed inside the setup
        {"\x1b\x0f@text", "text"},               // compressed-on inside the setup
        {"\x1b\x1b@@text", "text"},              // a setup inside the setup
        {"\x1b\x1b\x0f@\x12\f\x32x", "x"},       // a setup inside the reset, three deep
        {"a\x1b\x0f\x0f\x12\x12@b\x1b", "ab\x1b"}, // a lone ESC is no sequence
    };
    for (const auto& c : cases) {
        const CString shown = m_reader.RemoveSpecialChars(FromAnsi(QByteArray(c.bytes)));
        EXPECT_EQ(QByteArray(c.shown), ToAnsi(shown)) << QByteArray(c.bytes).toHex().constData();
    }
    // Through a page: a second form feed on the page's first line joined ESC and @.
    Write("one\r\n\fA\x1b\f@B\r\n");
    m_reader.InitRead();
    ASSERT_EQ(2, m_reader.GetPageCount());
    EXPECT_EQ((QStringList{QStringLiteral("AB"), QString()}), Page(2));
}

TEST_F(PrintFileReader, FormFeedsStartPagesUnlessTheyEndTheFile)
{
    const struct {
        const char* bytes;
        int pages;
    } cases[] = {
        {"", 1},
        {"one\r\n", 1},
        {"one\r\n\f", 1},
        {"one\r\n\ftwo", 2},
        {"one\r\n\ftwo\r\n\f", 2},
        {"one\r\n\ftwo\r\n\fthree\r\n\f", 3},
    };
    for (const auto& c : cases) {
        Write(QByteArray(c.bytes));
        m_reader.InitRead();
        EXPECT_EQ(c.pages, m_reader.GetPageCount()) << c.bytes;
    }
}

TEST_F(PrintFileReader, AMissingOrEmptyFileIsOneEmptyPage)
{
    m_reader.InitRead();
    EXPECT_EQ(1, m_reader.GetPageCount());
    EXPECT_EQ(QStringList{QStringLiteral("<unreadable>")}, Page(1));
    int page = 0, line = 0;
    EXPECT_EQ(-1, m_reader.FindInPages(1, CString("X"), page, line));
    Write(QByteArray());
    m_reader.InitRead();
    EXPECT_EQ(1, m_reader.GetPageCount());
    EXPECT_EQ(QStringList{QStringLiteral("<unreadable>")}, Page(1));
}

TEST_F(PrintFileReader, TheIndexGrowsFromTheLastKnownPageWhileTheReportWrites)
{
    const auto pages = tv::test::FixturePages();
    Write(tv::test::PrintFileBytes({pages[0]}, false));
    m_reader.InitRead();
    EXPECT_EQ(1, m_reader.GetPageCount());
    Write(tv::test::PrintFileBytes({pages[0], pages[1]}, false));
    m_reader.CheckFileEnd();
    EXPECT_EQ(2, m_reader.GetPageCount());
    Write(tv::test::PrintFileBytes(pages));
    m_reader.CheckFileEnd();
    ASSERT_EQ(3, m_reader.GetPageCount());
    const DWORD grown[] = {m_reader.GetPageOffset(2), m_reader.GetPageOffset(3)};
    m_reader.InitRead();
    EXPECT_EQ(m_reader.GetPageOffset(2), grown[0]);
    EXPECT_EQ(m_reader.GetPageOffset(3), grown[1]);
    EXPECT_EQ(pages[2] + QStringList{QString()}, Page(3));
}

TEST_F(PrintFileReader, FindsTextOnTheFollowingPagesAndWrapsToTheFirst)
{
    Write(tv::test::PrintFileBytes(tv::test::FixturePages()));
    m_reader.InitRead();
    const struct {
        int current;
        const char* text;  // upper case, as the preview passes it
        int result, page, line;
    } cases[] = {
        {1, "DEPON", 1, 2, 1},
        {3, "ΑΠΟΘΗΚΗ", 1, 1, 0},
        {2, "ΣΥΝΟΛΟ", 1, 2, 2},  // the current page itself comes last
        {1, "ΑΣΠΙΡΊΝΗ", 1, 1, 2},
        {1, "ΔΕΝ ΥΠΑΡΧΕΙ", 0, 0, 0},
    };
    for (const auto& c : cases) {
        int page = 0, line = 0;
        EXPECT_EQ(c.result, m_reader.FindInPages(c.current, CString(c.text), page, line)) << c.text;
        EXPECT_EQ(c.page, page) << c.text;
        EXPECT_EQ(c.line, line) << c.text;
    }
}

TEST_F(PrintFileReader, CompanionLinesFollowThePagesOfThePrintFile)
{
    ASSERT_TRUE(m_drives.Write(QStringLiteral("C:\\Print\\report.XNF"), tv::test::CompanionBytes(tv::test::FixturePages())));
    const struct {
        int page, line;
        const char* text;
    } cases[] = {{1, 0, "info 1.0"}, {1, 2, "info 1.2"}, {2, 0, "\finfo 2.0"}, {3, 2, "info 3.2"}, {3, 5, ""}, {4, 1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromLatin1(c.text), QString(m_reader.GetXtraInfo(c.page, c.line))) << c.page << "." << c.line;
    m_reader.m_strXnfFileName = "C:\\Print\\missing.XNF";
    EXPECT_TRUE(m_reader.GetXtraInfo(1, 0).IsEmpty());
}

TEST(PrtSetup, SelectsByCodeAndBuildsMovementsAndCodeTexts)
{
    tv::test::UseFixturePrinter();
    CPrtSetup setup;
    setup.Initialization(CString("Epson"));
    EXPECT_EQ(FromAnsi(QByteArray(tv::test::kSetup)), setup.GetSetup());
    CString off;
    EXPECT_EQ(FromAnsi(QByteArray(tv::test::kCompressedOn)), setup.GetCompressed(off));
    EXPECT_EQ(FromAnsi(QByteArray(tv::test::kCompressedOff)), off);
    EXPECT_EQ(QByteArray("\x1bj\xb4\x1bj\x01"), ToAnsi(setup.GetBackLine(181)));
    EXPECT_TRUE(setup.GetBackLine(0).IsEmpty());
    EXPECT_EQ(CString(u'\f'), setup.GetFormFeed());
    setup.Initialization(CString("OKI"));
    EXPECT_TRUE(setup.GetSetup().IsEmpty());
    EXPECT_TRUE(setup.GetBackLine(5).IsEmpty());
    EXPECT_EQ(CString("27,64"), CPrtSetup::StrToAsc(FromAnsi(QByteArray("\x1b@"))));
    EXPECT_EQ(QByteArray("\x1b@"), ToAnsi(CPrtSetup::AscToStr(CString("27, 64"))));
    EXPECT_EQ(CString("-76"), CPrtSetup::StrToAsc(FromAnsi(QByteArray("\xb4"))));
    EXPECT_TRUE(CPrtSetup::AscToStr(CString()).IsEmpty());
    CTVSession::m_saPrtSetup.RemoveAll();
}

} // namespace
