// Printer definitions: loading the table into the session, selecting by code, the getters of
// the selected definition, the Windows-printer codes and the decimal-code conversions.
#include "tvframelib/print/PrtSetup.h"

#include "PrinterDbSupport.h"
#include "tests/support/DbFixture.h"
#include "tvframelib/data/SessionServices.h"
#include "tvframelib/data/TVSession.h"

#include "platform/mfc/MsgBox.h"
#include "platform/win32/WinUser.h"

#include <gtest/gtest.h>

namespace {

QByteArray Ansi(const CString& text)
{
    return ToAnsi(text);
}

// The table is loaded into CTVSession::m_saPrtSetup, an array shared by the whole process, so each
// test that adds printers to it has to leave it empty for the next one. The fixture does this in
// TearDown.
class PrinterDefinitions : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so the check is repeated here
        // before the connection is used.
        if (IsSkipped())
            return;
        // The responder answers IDOK for the user and keeps the text in m_boxes, so a test can
        // tell that a failure was reported. It captures this, and therefore TearDown must take it
        // away before the fixture is destroyed.
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& r) {
            m_boxes << QString(r.text);
            return IDOK;
        });
        m_root = RootConnection();
        // A byte above 127 and a zero byte must survive the table.
        tv::test::InsertPrinter(m_root, {"epson", "Epson LQ-590", QByteArray("\x1b@\x00\xe1", 4), "\x0f", "\x1bj", "\x1b\x0c", 7});
        tv::test::InsertPrinter(m_root, {"OKI", "Oki ML-3390", "\x1b\x40", {}, {}, {}});
        // The link spells the printer EPSON while its definition is stored as epson.
        tv::test::LinkUser(m_root, "μαρία", "EPSON", "\\\\server\\epson");
    }
    void TearDown() override
    {
        CTVSession::m_saPrtSetup.RemoveAll();
        tv::SetMessageBoxResponder({});
        FrameworkDbTest::TearDown();
    }
    _ConnectionPtr m_root;
    QStringList m_boxes;
};

TEST_P(PrinterDefinitions, LoadsTheTableSortedAndSelectsByCodeIgnoringCase)
{
    CPrtSetup loader;
    loader.SetConnectionPtr(m_root);
    ASSERT_TRUE(loader.InitArrayPrtSetup());
    ASSERT_EQ(CTVSession::m_saPrtSetup.GetSize(), 2);
    // The order ignores case. By plain byte values OKI would come first, since 'O' is 0x4F and 'e'
    // is 0x65.
    EXPECT_EQ(CTVSession::m_saPrtSetup[0].KPP_PRN, CString("epson"));
    EXPECT_EQ(CTVSession::m_saPrtSetup[0].FWD_L_F, 7);
    EXPECT_TRUE(CTVSession::m_saPrtSetup[0].RESERVED.IsEmpty());

    CPrtSetup setup;
    setup.Initialization(CString("EPSON"));
    // The length 4 is given because the sequence holds a zero byte, and a QByteArray made from the
    // bare literal would end before it.
    EXPECT_EQ(Ansi(setup.GetSetup()), QByteArray("\x1b@\x00\xe1", 4));
    EXPECT_EQ(Ansi(setup.GetCompressed(1)), QByteArray("\x0f"));
    EXPECT_EQ(setup.GetForwardLineFeed(), 7);
    // One count byte follows each back-feed sequence and carries at most 180 here, so 181 is split
    // into two commands: 0xB4 is 180, and the remaining 1 goes into the second.
    EXPECT_EQ(Ansi(setup.GetBackLine(181)), QByteArray("\x1bj\xb4\x1bj\x01"));
    EXPECT_EQ(Ansi(setup.GetFormFeed()), QByteArray("\f")) << "whatever FOR_FEE holds";
    // The name is looked up by the code passed in, not by the selection, which must stay on epson
    // as the next check shows.
    EXPECT_EQ(setup.GetPrnName(CString("oki")), CString("Oki ML-3390"));
    EXPECT_EQ(Ansi(setup.GetSetup()), QByteArray("\x1b@\x00\xe1", 4)) << "GetPrnName keeps the selected sequences";

    // A code the table does not hold selects nothing: no control bytes at all.
    setup.Initialization(CString("HP"));
    // The object was on epson just before, so the empty results also prove that a failed selection
    // clears the earlier sequences instead of leaving them active.
    EXPECT_TRUE(setup.GetSetup().IsEmpty());
    EXPECT_TRUE(setup.GetCompressed(1).IsEmpty());
    EXPECT_TRUE(setup.GetBackLine(10).IsEmpty());
    EXPECT_TRUE(setup.GetPrnName(CString("HP")).IsEmpty());
}

TEST_P(PrinterDefinitions, TheSessionStartLoadsThemThroughTheOfferedLoader)
{
    const auto& loader = tv::session::Services().loadPrinterDefinitions;
    ASSERT_TRUE(loader);
    EXPECT_TRUE(loader(m_root));
    EXPECT_EQ(CTVSession::m_saPrtSetup.GetSize(), 2);
}

TEST_P(PrinterDefinitions, AnEmptyTableEmptiesTheArrayAndAFailedQueryKeepsIt)
{
    CPrtSetup loader;
    loader.SetConnectionPtr(m_root);
    ASSERT_TRUE(loader.InitArrayPrtSetup());
    // Without the table the query itself fails, which is a different case from a query that
    // returns no rows.
    ExecRoot("DROP TABLE dbo.PRTSETUP");
    EXPECT_FALSE(loader.InitArrayPrtSetup());
    EXPECT_EQ(CTVSession::m_saPrtSetup.GetSize(), 2) << "a failed query leaves the array as it was";
    EXPECT_FALSE(m_boxes.isEmpty()) << "the data layer reports the failure";

    // The table comes back with three columns and no rows, enough for the query to run again.
    ExecRoot("CREATE TABLE dbo.PRTSETUP (KPP_PRN varchar(20) NOT NULL PRIMARY KEY, A_A varchar(10) NULL, ONO_EKT varchar(100) NULL)");
    // An empty table returns FALSE just like the failed query above. The return value alone can't
    // tell the two apart; the array can, with 0 entries here and 2 there.
    EXPECT_FALSE(loader.InitArrayPrtSetup());
    EXPECT_EQ(CTVSession::m_saPrtSetup.GetSize(), 0);
}

TEST_P(PrinterDefinitions, PathOfAUserForAPrinter)
{
    CPrtSetup setup;
    setup.SetConnectionPtr(m_root);
    EXPECT_EQ(setup.GetPath(CString("μαρία"), CString("EPSON")), CString("\\\\server\\epson"));
    // This user has no link to the printer, and the answer is an empty path.
    EXPECT_TRUE(setup.GetPath(CString("admin"), CString("EPSON")).IsEmpty());
    // A hostile code is a value, not a part of the query.
    EXPECT_TRUE(setup.GetPath(CString("μαρία"), CString("x' OR '1'='1")).IsEmpty());
}

// The parameterised tests above run once for each back-end the macro supplies; without an
// instantiation they would not run.
TV_INSTANTIATE_BACKENDS(PrinterDefinitions);

TEST(PrinterCodes, GraphicsReplacesTheAttributesByOneByteToggles)
{
    PRTSETUP_REC rec;
    rec.KPP_PRN = "LQ";
    rec.COM_ON = "\x1b\x0f";
    rec.NLQ_ON = "\x1bx1";
    CTVSession::m_saPrtSetup.RemoveAll();
    // No table is loaded here, so the comparison function is set by hand. Finding LQ by the code
    // lq depends on it.
    CTVSession::m_saPrtSetup.SetCompareFunction(CTVSession::ComparePrtSetup);
    CTVSession::m_saPrtSetup.Add(rec);
    CPrtSetup setup;
    setup.Initialization(CString("lq"));
    // This has to follow Initialization, because a later selection puts the printer's own
    // sequences back, as the copy below shows.
    setup.InitForGraphics();
    const struct {
        CString (CPrtSetup::*get)(int) const;
        char code;
    } cases[] = {{&CPrtSetup::GetItalic, 4},    {&CPrtSetup::GetUnderline, 17}, {&CPrtSetup::GetElite, 16},
                 {&CPrtSetup::GetEmphasized, 31}, {&CPrtSetup::GetCompressed, 30}, {&CPrtSetup::GetExpanded, 18},
                 {&CPrtSetup::GetOCRA, 20}};
    // Switching on and switching off give the same byte, for instance 4 for italic with 1 and with
    // 0, so whoever reads the text must keep the current state itself.
    for (const auto& c : cases) {
        EXPECT_EQ(Ansi((setup.*c.get)(1)), QByteArray(1, c.code));
        EXPECT_EQ(Ansi((setup.*c.get)(0)), QByteArray(1, c.code));
    }
    EXPECT_EQ(Ansi(setup.GetBarcode()), QByteArray("\x13"));
    EXPECT_EQ(Ansi(setup.GetBarcodeReadable()), QByteArray("\x15"));
    EXPECT_EQ(Ansi(setup.GetLetterQuality(1)), QByteArray("\x1bx1")) << "letter quality keeps its sequence";

    // A copy keeps the graphics codes and the selection; a new selection keeps the barcodes.
    CPrtSetup copy = setup;
    // Byte 0x1E is 30, the toggle from the table above, where the printer's definition has a
    // two-byte sequence.
    EXPECT_EQ(Ansi(copy.GetCompressed(0)), QByteArray("\x1e"));
    copy.Initialization(CString("LQ"));
    EXPECT_EQ(Ansi(copy.GetCompressed(1)), QByteArray("\x1b\x0f"));
    EXPECT_EQ(Ansi(copy.GetBarcode()), QByteArray("\x13"));
    // There is no fixture to clean up after this test, so it empties the shared array itself.
    CTVSession::m_saPrtSetup.RemoveAll();
}

TEST(PrinterCodes, DecimalCodesRoundTripAndReadBadInputAsTheCRuntimeDoes)
{
    // Bytes are written as signed numbers: 0xFF gives 255 - 256 = -1 and 0x80 gives 128 - 256 =
    // -128.
    const struct {
        QByteArray bytes;
        const char* codes;
    } roundTrips[] = {{"", ""}, {"\x1b\x40", "27,64"}, {QByteArray("\x1b\x00\xff", 3), "27,0,-1"}, {"\x80", "-128"}};
    for (const auto& c : roundTrips) {
        EXPECT_EQ(CPrtSetup::StrToAsc(FromAnsi(c.bytes)), CString(c.codes));
        EXPECT_EQ(Ansi(CPrtSetup::AscToStr(CString(c.codes))), c.bytes) << c.codes;
    }
    // These inputs are read in one direction only. For example 200 becomes the byte 0xC8, which
    // StrToAsc would write back as -56.
    const struct {
        const char* codes;
        QByteArray bytes;
    } readings[] = {
        {" 27, 64", "\x1b\x40"},        // leading blanks skipped
        {"27x,abc", QByteArray("\x1b\x00", 2)}, // reading stops at the first other character; no digits is 0
        {"27,", QByteArray("\x1b\x00", 2)},     // the last piece counts even when empty
        {"200", "\xc8"},                // above 127 without its sign
        {"-1", "\xff"},
    };
    for (const auto& c : readings)
        EXPECT_EQ(Ansi(CPrtSetup::AscToStr(CString(c.codes))), c.bytes) << c.codes;
}

} // namespace
