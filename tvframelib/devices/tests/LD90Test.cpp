// The LD90 fiscal printer and its electronic journal against a simulated printer.
#include "tvframelib/devices/LD90Fiscal.h"
#include "tvframelib/devices/tests/DeviceTestSupport.h"

#include "tests/peers/devices/LD90Family.h"
#include "tests/support/TempDrives.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Path.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDate>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <array>

using namespace devtest;
using tv::peers::DeviceAction;
using tv::peers::DevicePeer;
using tv::peers::LD90Family;

namespace {

// The driver with its protected steps in reach.
class LD90 : public CLD90Fiscal {
public:
    using CLD90Fiscal::crc16;
    using CLD90Fiscal::EndFiscalReceipt;
    using CLD90Fiscal::GetDateTime;
    using CLD90Fiscal::GetHeaderLines;
    using CLD90Fiscal::GetPrinterStatus;
    using CLD90Fiscal::ncrc16;
    using CLD90Fiscal::verify16;
};

using LD90Line = DriverOnLine<LD90Family, LD90>;

// The printer's texts travel in the OEM code page, so expected bytes are made the same way,
// through ANSI and then OEM, before they are compared with the line.
QByteArray Oem(const char* utf8)
{
    return CharToOem(ToAnsi(CString(utf8)));
}

// A printer with its day open and a header of two lines.
void OpenDayPrinter(LD90Family& family)
{
    // The state is copied, changed and set back, so everything but the header keeps the family's
    // defaults.
    LD90Family::State s = family.state();
    s.headerOem = Oem("ΦΑΡΜΑΚΕΙΟ ΠΑΠΑΔΟΠΟΥΛΟΥ\nΑΘΗΝΑ\n");
    family.setState(s);
}

} // namespace

TEST(LD90Fiscal, ReceiptFromOpeningTheDayToTheZReport)
{
    LD90Line line;
    OpenDayPrinter(*line.family);
    EXPECT_TRUE(line.driver.SaleToEcr(1, 12.5, CString("ΜΑΣΚΑ 50% ΠΡΟΣΩΠΟΥ"), 3, 0, 0));
    // The first sale also fetches the header lines; nothing before it asks for them.
    EXPECT_EQ(line.driver.m_HeaderLines, QStringList({QStringLiteral("ΦΑΡΜΑΚΕΙΟ ΠΑΠΑΔΟΠΟΥΛΟΥ"), QStringLiteral("ΑΘΗΝΑ")}));
    EXPECT_TRUE(line.driver.DiscountPercentage(10, CString(), 0, 0, 0));
    EXPECT_DOUBLE_EQ(line.driver.m_dReceiptTotal, 11.25);
    EXPECT_TRUE(line.driver.SaleToDepart(-2, 1.234, CString(""), 7, 0));
    // Each line amount is rounded to cents before it is added: -2 x 1.234 = -2.468 becomes -2.47,
    // and 11.25 - 2.47 = 8.78. The tolerance is tight enough to fail on the unrounded 8.782.
    EXPECT_NEAR(line.driver.m_dReceiptTotal, 8.78, 1e-9);
    EXPECT_TRUE(line.driver.DiscountAmount(0.78, CString("ΕΚΠΤΩΣΗ"), 1, 0, 0));
    EXPECT_NEAR(line.driver.m_dReceiptTotal, 8.0, 1e-9);
    EXPECT_TRUE(line.driver.CloseSale(2, 10));
    EXPECT_EQ(line.driver.GetParNBR(), 42);
    EXPECT_TRUE(line.driver.ReportXZ(1));
    EXPECT_FALSE(line.family->state().dayOpen);
    ExpectGolden("ld90-receipt.txt", line.Transcript());
}

TEST(LD90Fiscal, DescriptionsOfSaleLines)
{
    // A description is cut to 40 characters, loses percent signs and trailing blanks, and is sent
    // as one blank when empty. "10% OFF   " therefore goes out as "10 OFF".
    struct Case {
        const char* description;
        QByteArray sent;   // the description as it goes out
    } cases[] = {
        {"12345678901234567890123456789012345678901234567890", "Dn1234567890123456789012345678901234567890\n"},
        {"10% OFF   ", "Dn10 OFF\n"},
        {"", "Dn \n"},
    };
    for (const Case& c : cases) {
        LD90Line line;
        EXPECT_TRUE(line.driver.SaleToDepart(1, 1, CString(c.description), 1, 0)) << c.description;
        EXPECT_TRUE(line.Transcript().contains(DevicePeer::Printable(c.sent))) << c.description;
    }
    // A discount of 0 sends nothing.
    LD90Line line;
    EXPECT_TRUE(line.driver.DiscountPercentage(0, CString("X"), 0, 0, 0));
    EXPECT_TRUE(line.Transcript().isEmpty());
}

TEST(LD90Fiscal, LinesTheDeviceDidNotTakeFailAndLeaveTheTotal)
{
    // Only a refusal makes the driver ask for the error. After silence, or after a reply that
    // announces 9 bytes and brings 2, there is no such enquiry.
    struct Case {
        const char* name;
        DeviceAction answer;
        bool enquiry;   // the error enquiry follows
    } cases[] = {{"refused", DeviceAction::Of(DeviceAction::Nak), true},
                 {"no reply", DeviceAction::Of(DeviceAction::Silent), false},
                 {"half a reply", DeviceAction::Reply(QByteArray("\x1Br\x00\x09" "ab", 6)), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LD90Line line;
        line.driver.m_dReceiptTotal = 5;
        line.peer->Script({c.answer});
        EXPECT_FALSE(line.driver.SaleToDepart(2, 3, CString("X"), 1, 0));
        // The total may grow only after the printer has taken the line; otherwise the driver's sum
        // and the printed receipt would drift apart.
        EXPECT_DOUBLE_EQ(line.driver.m_dReceiptTotal, 5);
        line.peer->Script({c.answer});
        EXPECT_FALSE(line.driver.DiscountAmount(1, CString("X"), 1, 0, 0));
        EXPECT_DOUBLE_EQ(line.driver.m_dReceiptTotal, 5);
        EXPECT_EQ(line.Transcript().contains("> <ESC>+<HT>"), c.enquiry);
        // The next line is judged by its own answer.
        EXPECT_TRUE(line.driver.SaleToDepart(2, 3, CString("X"), 1, 0));
        // Only this last sale counts: 5 + 2 x 3 = 11.
        EXPECT_DOUBLE_EQ(line.driver.m_dReceiptTotal, 11);
    }
}

TEST(LD90Fiscal, ClosingTheSale)
{
    const QByteArray amount("\x1B\xB1", 2);
    // The total is 7.30 in all cases. Cash of 5 is raised to 7.30 and has no change line. A card
    // payment of 10 gives 10 - 7.30 = 2.70 in change, sent as a negative amount. When the printer
    // refuses twice, a closing line with 0.00 goes out instead of the payment, and the sale still
    // counts as closed.
    struct Case {
        const char* name;
        int type;
        double paid;
        std::initializer_list<DeviceAction> script;
        QByteArray sent;      // a frame body that must go out
        QByteArray notSent;   // one that must not
    } cases[] = {
        {"short cash is raised to the total, no change", 1, 5, {}, "R" + Oem("ΜΕΤΡΗΤΑ") + amount + "a7.30", Oem("ΡΕΣΤΑ")},
        {"card with change", 2, 10, {}, "R" + Oem("ΡΕΣΤΑ") + amount + "c-2.70\x1B\xB2" + "2", "ΜΕΤΡΗΤΑ"},
        {"both totals refused", 1, 7.3, {DeviceAction::Of(DeviceAction::Nak), DeviceAction::Of(DeviceAction::Nak)},
         "T" + amount + "c0.00", Oem("ΜΕΤΡΗΤΑ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LD90Line line;
        LD90Family::State s = line.family->state();
        // Printer and driver each keep their own day and receipt flags. Both sides are set by hand
        // to the middle of a receipt, because no sale has been run to bring them there.
        s.dayOpen = s.receiptOpen = true;
        line.family->setState(s);
        line.driver.m_bDayOpen = line.driver.m_bReceiptOpen = TRUE;
        line.driver.m_nReceiptNumber = 41;
        line.driver.m_dReceiptTotal = 7.3;
        line.peer->Script(c.script);
        EXPECT_TRUE(line.driver.CloseSale(c.type, c.paid));
        EXPECT_FALSE(line.driver.m_bReceiptOpen);
        const QByteArray t = line.Transcript();
        EXPECT_TRUE(t.contains(DevicePeer::Printable(c.sent))) << t.constData();
        EXPECT_FALSE(t.contains(DevicePeer::Printable(c.notSent))) << t.constData();
    }
}

TEST(LD90Fiscal, AReceiptNumberThatDidNotAdvanceFailsTheEnd)
{
    LD90Line line;
    line.driver.m_bDayOpen = line.driver.m_bReceiptOpen = TRUE;
    line.driver.m_nReceiptNumber = 41;
    // The printer acknowledges the end but its number stays.
    line.peer->Script({DeviceAction::Reply(QByteArray(1, 0x06))});
    EXPECT_FALSE(line.driver.EndFiscalReceipt());
    EXPECT_FALSE(line.driver.m_bReceiptOpen);
}

TEST(LD90Fiscal, TheDayEndAndTheStatus)
{
    LD90Line line;
    // Flag 0 with the day closed: only the status enquiry goes out.
    EXPECT_FALSE(line.driver.CloseFiscalDay(0));
    EXPECT_FALSE(line.Transcript().contains("{B0}"));
    line.peer->ClearTranscript();
    // Flag 1 sends the day end even though the day is already closed, where flag 0 stopped at the
    // status.
    EXPECT_TRUE(line.driver.CloseFiscalDay(1));
    EXPECT_TRUE(line.Transcript().contains("> <ESC>{B0}BR<ESC>{B3}"));

    // A status one byte short leaves every flag and number.
    line.driver.m_bDayOpen = TRUE;
    line.driver.m_nReceiptNumber = 9;
    // The status is checked for its full length before any field is taken over; with 73 bytes, one
    // too few, the values set above have to survive.
    line.peer->Script({DeviceAction::Reply(LD90Family::Counted(QByteArray(73, '0')))});
    EXPECT_FALSE(line.driver.GetPrinterStatus());
    EXPECT_TRUE(line.driver.m_bDayOpen);
    EXPECT_EQ(line.driver.m_nReceiptNumber, 9);
}

TEST(LD90Fiscal, HeaderLinesReplaceTheHeldOnes)
{
    LD90Line line;
    // Empty lines are dropped, and a last line without a line feed still counts. The second,
    // shorter header shows that the list is rebuilt instead of added to.
    line.peer->Script({DeviceAction::Reply(LD90Family::Counted(Oem("ΠΡΩΤΗ\n\nΔΕΥΤΕΡΗ"))),
                       DeviceAction::Reply(LD90Family::Counted(Oem("ΜΟΝΗ\n")))});
    EXPECT_TRUE(line.driver.GetHeaderLines());
    EXPECT_EQ(line.driver.m_HeaderLines, QStringList({QStringLiteral("ΠΡΩΤΗ"), QStringLiteral("ΔΕΥΤΕΡΗ")}));
    EXPECT_TRUE(line.driver.GetHeaderLines());
    EXPECT_EQ(line.driver.m_HeaderLines, QStringList({QStringLiteral("ΜΟΝΗ")}));
}

TEST(LD90Fiscal, BusyWaitsEndAtTheirDeadline)
{
    LD90Line line;
    // With every answer busy, the report runs into each of its waits. It still returns TRUE, and
    // the time limit below covers all the waits together.
    line.peer->Otherwise(DeviceAction::Of(DeviceAction::Busy));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(line.driver.ReportXZ(1));
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(LD90Fiscal, ThePrinterClockOrTheComputersWhenTheReplyIsNotInShape)
{
    // The digits would read as 09:30 on 03.03.09 if they were accepted. The current year expected
    // further down therefore proves that the reply was rejected for its missing mark.
    QByteArray wrongMark(32, '0');
    wrongMark.replace(0, 10, "0930030309");
    LD90Line line;
    line.peer->Script({DeviceAction::Reply(), DeviceAction::Reply(LD90Family::Counted(wrongMark)),
                       DeviceAction::Of(DeviceAction::Silent)});
    SYSTEMTIME t {};
    EXPECT_TRUE(line.driver.GetDateTime(t));
    // The last value is the weekday, counted from Sunday as 0, so Tuesday 3 March 2009 gives 2.
    EXPECT_EQ((std::array<int, 6>{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wDayOfWeek}),
              (std::array<int, 6>{2009, 3, 3, 9, 30, 2}));
    for (const char* reply : {"without the clock's mark", "none"}) {
        EXPECT_TRUE(line.driver.GetDateTime(t)) << reply;
        // Only the year is compared, since the computer's clock runs on between the call and the
        // check.
        EXPECT_EQ(t.wYear, QDate::currentDate().year()) << reply;
    }
}

// ---- the electronic journal -----------------------------------------------------------------------

TEST(LD90Journal, FramesCarryTheCrcHighByteFirst)
{
    LD90 driver;
    const QByteArray check("123456789");
    // BB3Dh is the well-known check value of "123456789" for the CRC-16 with the reflected
    // polynomial 8005h and start value 0.
    EXPECT_EQ(LD90::ncrc16(0, reinterpret_cast<const BYTE*>(check.constData()), 9), 0xBB3D);

    LD90Line line;
    line.driver.SendAck();
    EXPECT_TRUE(line.driver.GetFiscalPrinterIdentification());
    const QByteArray t = line.Transcript();
    // The CRC covers the letter and the two bytes behind it. For a, 01h, 00h it is 4E50h, which
    // goes out high byte first and so shows as N and P; for s, 00h, 00h in the next check it is
    // DBF1h.
    EXPECT_TRUE(t.startsWith("> <ESC>{B0}:<STX>a<SOH><NUL>NP<ETX><ESC>{B3}\n")) << t.constData();
    EXPECT_TRUE(t.contains("> <ESC>{B0}:<STX>s<NUL><NUL>{DB}{F1}<ETX><ESC>{B3}\n")) << t.constData();
    EXPECT_EQ(line.driver.m_strIdentification, CString("LD90 EJ LD 90 0012345"));
    EXPECT_EQ(line.driver.m_nSequence, 0x15);
    // Each reply's data is converted once, as it is appended.
    LD90Family::State s = line.family->state();
    s.identity = Oem("ΤΑΜΕΙΟ");
    line.family->setState(s);
    EXPECT_TRUE(line.driver.GetFiscalPrinterIdentification());
    EXPECT_TRUE(line.driver.GetFiscalPrinterIdentification());
    // The identification is added to with each call and never cleared, so three calls leave three
    // texts in a row. Converting the whole field again each time would spoil the Greek part
    // already in it.
    EXPECT_EQ(line.driver.m_strIdentification, CString("LD90 EJ LD 90 0012345LD90 EJ ΤΑΜΕΙΟLD90 EJ ΤΑΜΕΙΟ"));
}

TEST(LD90Journal, TheStatusChoosesTheArea)
{
    struct Case {
        int ready;
        BOOL result;
        BYTE area;
    } cases[] = {{3, TRUE, 0}, {2, TRUE, 1}, {0, FALSE, 1}};
    // One driver runs through all cases, so their order matters: with 0 the call fails, and the
    // area expected is the 1 it already holds from the case before.
    LD90Line line;
    for (const Case& c : cases) {
        LD90Family::State s = line.family->state();
        s.journalReady = c.ready;
        line.family->setState(s);
        EXPECT_EQ(line.driver.GetFiscalPrinterStatus(), c.result) << c.ready;
        EXPECT_EQ(line.driver.m_nJournalArea, c.area) << c.ready;
    }
}

TEST(LD90Journal, DownloadKeepsAPartialLastLineForTheNextOne)
{
    tv::test::TempDrives drives;
    drives.Write(QStringLiteral("C:\\EJ\\readme.txt"), "journal values\r\n");
    LD90Line line;
    LD90Family::State s = line.family->state();
    // Blocks of 16 bytes make lines run across block borders, so the 57 bytes of the journal have
    // to be joined before they are split into lines.
    s.blockSize = 16;
    s.journal = QByteArray("p receipt 41\n") + QByteArray(1, '\0') + "xend:TOTAL=12.50\nzej.end=1234X\nhalf of a li";
    line.family->setState(s);
    ASSERT_TRUE(line.driver.OpenJournalTextFile(CString("C:\\EJ\\values.txt")));

    EXPECT_TRUE(line.driver.GetEJData());
    EXPECT_EQ(line.driver.JournalImage(), s.journal);
    struct Expected {
        int kind;
        // The zero byte between the first two lines is skipped. From the third line only 1234 is
        // handed out, without the "zej.end=" in front and the X behind it.
        const char* text;
    } lines[] = {{0, "p receipt 41"}, {2, "xend:TOTAL=12.50"}, {3, "1234"}};
    int kind = 0;
    CString text;
    for (const Expected& e : lines) {
        ASSERT_TRUE(line.driver.GetDataOfFlash(kind, text));
        EXPECT_EQ(kind, e.kind);
        EXPECT_EQ(text, CString(e.text));
    }
    EXPECT_FALSE(line.driver.GetDataOfFlash(kind, text));
    // A line without its line feed must stay where it is; taking part of it here would lose the
    // beginning of "half of a line" below.
    EXPECT_FALSE(line.driver.GetDataOfFlash(kind, text)) << "asked again, still no whole line";

    // The rest of the line arrives with the next download, which asks from the bytes held.
    s.journal += "ne\n";
    line.family->setState(s);
    line.peer->ClearTranscript();
    EXPECT_TRUE(line.driver.GetEJData());
    // The three bytes just added are not held yet, so the next request must start at 60 - 3 = 57.
    // The offset is sent as four bytes, high byte first.
    const DWORD held = static_cast<DWORD>(s.journal.size() - 3);
    QByteArray offset("P<NUL>");
    offset += DevicePeer::Printable(QByteArray(1, '\0') + QByteArray(1, '\0') + QByteArray(1, static_cast<char>(held >> 8)) +
                                    QByteArray(1, static_cast<char>(held & 0xFF)));
    EXPECT_TRUE(line.Transcript().contains(offset)) << line.Transcript().constData();
    ASSERT_TRUE(line.driver.GetDataOfFlash(kind, text));
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(text, CString("half of a line"));
    line.driver.OpenJournalTextFile(CString());   // closes the values file
    // The values file receives only what follows the equals sign in the TOTAL line. It is read
    // after closing, when the written text is sure to be in it.
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\EJ\\values.txt")), QByteArray("12.50"));

    // The reception check carries the MD5 of everything held.
    line.peer->ClearTranscript();
    EXPECT_TRUE(line.driver.VerifyCorrectnessOfReception());
    const QByteArray md5 = QCryptographicHash::hash(s.journal, QCryptographicHash::Md5);
    EXPECT_TRUE(line.Transcript().contains(DevicePeer::Printable(md5)));
    LD90Family::State refused = line.family->state();
    refused.checkRefused = true;
    line.family->setState(refused);
    EXPECT_FALSE(line.driver.VerifyCorrectnessOfReception());
}

TEST(LD90Journal, AnEmptyFirstBlockAndTheLastSequence)
{
    LD90Line line;
    LD90Family::State s = line.family->state();
    // The sequence is one byte, so after FFh the driver goes on with 0. An empty journal is a
    // successful download of 0 bytes.
    s.journalSequence = 0xFF;
    line.family->setState(s);
    EXPECT_TRUE(line.driver.GetEJData());
    EXPECT_EQ(line.driver.m_nReceived, 0u);
    EXPECT_EQ(line.driver.m_nSequence, 0);
    // A reply of the wrong shape fails the download and takes nothing.
    line.peer->Script({DeviceAction::Of(DeviceAction::Garbled)});
    EXPECT_FALSE(line.driver.GetEJData());
    EXPECT_EQ(line.driver.m_nReceived, 0u);
}

TEST(LD90Journal, ABlockBeyondTheImageIsRefusedWhole)
{
    LD90Line line;
    LD90Family::State s = line.family->state();
    // From the driver's position the journal still has 10 + 54 = 64 bytes, but only 10 fit in the
    // image. The block must not be taken in part, so the count stays as it was.
    s.journal = QByteArray(static_cast<int>(CLD90Fiscal::kJournalCapacity) + 54, 'j');
    line.family->setState(s);
    line.driver.m_nReceived = CLD90Fiscal::kJournalCapacity - 10;
    EXPECT_FALSE(line.driver.GetEJData());
    EXPECT_EQ(line.driver.m_nReceived, CLD90Fiscal::kJournalCapacity - 10);
}

TEST(LD90Journal, FileNameOfTheDay)
{
    LD90Line line;
    line.driver.m_nFiscalDay = 7;
    CString name;
    EXPECT_TRUE(line.driver.GetFileName(name));
    // The name joins LD90, the serial number 0012345, the fiscal day padded to 0007, and the
    // printer's date as 20090303.
    EXPECT_EQ(name, CString("LD900012345000720090303"));
}

TEST(LD90Journal, TheJournalProgramRunsOnlyFromAFolderNamedInFull)
{
    tv::test::TempDrives drives;
    const QString marker = tv::NativePath(QStringLiteral("C:\\EJ\\started.txt"));
    // A shell script stands in for the journal program and adds its arguments to a file, one line
    // for each start, so the starts can be counted. It needs the execute permission set below.
    drives.Write(QStringLiteral("C:\\EJ\\ejdump.exe"), QByteArray("#!/bin/sh\necho \"$@\" >> '") + marker.toUtf8() + "'\n");
    QFile::setPermissions(tv::NativePath(QStringLiteral("C:\\EJ\\ejdump.exe")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LD90 driver;
    for (const char* folder : {"", "EJ", "..\\EJ", "\\EJ", "C:\\Missing"})
        EXPECT_FALSE(driver.ReadFlash(CString(folder))) << folder;
    EXPECT_TRUE(driver.ReadFlash(CString("C:\\EJ")));
    EXPECT_TRUE(driver.ReadFlash(CString("C:\\EJ\\")));
    // ReadFlash does not wait for the program to finish, so the test looks for both lines for up
    // to 100 x 20 ms. Exactly two lines also means that none of the refused folders led to a
    // start.
    for (int i = 0; i < 100 && drives.Read(QStringLiteral("C:\\EJ\\started.txt")).count('\n') < 2; ++i)
        QThread::msleep(20);
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\EJ\\started.txt")), QByteArray("-nowin\n-nowin\n"));
}
