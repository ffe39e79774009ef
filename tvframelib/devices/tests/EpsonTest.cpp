// The Epson-family protocol and its four devices against a simulated device.
#include "tvframelib/devices/EpsonDevices.h"
#include "tvframelib/devices/tests/DeviceTestSupport.h"

#include "tests/support/TempDrives.h"

using namespace devtest;
using tv::peers::DeviceAction;
using tv::peers::EpsonFamily;

// Checks the Epson-family drivers by running their calls over a line whose far end answers from a
// script. A test queues the answers first, then calls the driver, then compares the return value,
// the driver's fields and the transcript of what crossed the line, in places against a golden
// file. Answers are used up in the order they were queued, so an extra request inside a driver
// call shifts the later answers of its test. The checksum test needs no line, and the last test
// replaces the simulated device with a small in-memory line attached to the driver's port.
template <class Driver>
using EpsonLine = DriverOnLine<EpsonFamily, Driver>;

// The cases tell the two modulo steps apart. "a/" sums to 97 + 47 = 144 and gives 44, which needs
// the second step. Three FFh bytes sum to 765; 765 mod 256 = 253 gives 53, while modulo 100 alone
// would give 65. An empty text still gets its two digits.
TEST(EpsonProtocol, ChecksumIsTheByteSumModulo256ThenModulo100)
{
    CEpson ecr;
    struct Case {
        QByteArray text;
        QByteArray digits;
    } cases[] = {{"?/", "10"}, {"", "00"}, {"a/", "44"}, {QByteArray(3, '\xFF'), "53"}};
    for (const Case& c : cases) {
        // CalcCheckSum writes two digits behind the text and raises length by 2, so the buffer has
        // to be larger than the text.
        BYTE buffer[16] = {};
        memcpy(buffer, c.text.constData(), static_cast<size_t>(c.text.size()));
        DWORD length = static_cast<DWORD>(c.text.size());
        ecr.CalcCheckSum(buffer, length);
        EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer), static_cast<int>(length)), c.text + c.digits);
        // Verification takes the length without the digits, and the expected checksum as a number
        // instead of characters.
        EXPECT_TRUE(ecr.VerifyCheckSum(buffer, static_cast<DWORD>(c.text.size()), static_cast<BYTE>(c.digits.toInt())));
    }
}

TEST(EpsonProtocol, StatusQueryStoresTheStatusBytesAndAnswerText)
{
    EpsonLine<CEpsonDM60> line;
    line.peer->Script({DeviceAction::Reply("READY/2/", 0, 0x06), DeviceAction::Of(DeviceAction::Busy)});
    // The slash that ends the last field is dropped from the answer, while the one between the
    // fields stays.
    EXPECT_EQ(line.driver.GetStatus(), CString("READY/2"));
    EXPECT_TRUE(line.driver.IsSaleOpened(0));
    EXPECT_TRUE(line.driver.IsDateOpened(0));
    // With 0 the question is answered from the status bytes of the last exchange, so the queued
    // Busy is still unused here. With 1 the driver asks the device again and meets it.
    EXPECT_FALSE(line.driver.IsDeviceBusy(0));
    EXPECT_TRUE(line.driver.IsDeviceBusy(1));
    ExpectGolden("epson-status.txt", line.Transcript());
}

// A refusal by the device leaves its code in m_nError, while a failure of the line leaves 0 there.
// That is how a caller tells the two apart after FALSE. NAK and silence are scripted three times
// because the driver repeats the frame after them; one garbled status is enough, as this driver
// does not ask again for it.
TEST(EpsonProtocol, AnswersThatAreNoSuccessFail)
{
    struct Case {
        const char* name;
        std::vector<DeviceAction> actions;
        BYTE error;
    };
    const Case cases[] = {
        {"error status", {DeviceAction::Reply("", 0x1A, 0x02)}, 0x1A},
        {"three NAKs", {DeviceAction::Of(DeviceAction::Nak), DeviceAction::Of(DeviceAction::Nak),
                        DeviceAction::Of(DeviceAction::Nak)}, 0},
        {"garbled status", {DeviceAction::Of(DeviceAction::Garbled)}, 0},
        {"silence", {DeviceAction::Of(DeviceAction::Silent), DeviceAction::Of(DeviceAction::Silent),
                     DeviceAction::Of(DeviceAction::Silent)}, 0},
    };
    for (const Case& c : cases) {
        EpsonLine<CEpsonDM60> line;
        // Actions are queued one at a time, which relies on Script adding to the queue instead of
        // replacing it.
        for (const DeviceAction& a : c.actions)
            line.peer->Script({a});
        EXPECT_FALSE(line.driver.CutPaper()) << c.name;
        EXPECT_EQ(line.driver.m_nError, c.error) << c.name;
        EXPECT_TRUE(line.driver.m_strAnswer.IsEmpty()) << c.name;
    }
}

TEST(EpsonProtocol, NakSendsTheFrameAgain)
{
    EpsonLine<CEpsonDM60> line;
    // One NAK must be survived: the second action answers the repeated frame, and the golden
    // transcript fixes what is sent again.
    line.peer->Script({DeviceAction::Of(DeviceAction::Nak), DeviceAction::Reply()});
    EXPECT_TRUE(line.driver.OpenDrawer());
    ExpectGolden("epson-nak-resend.txt", line.Transcript());
}

TEST(EpsonProtocol, UnansweredEnquirySendsNoFrame)
{
    EpsonLine<CEpsonDM60> line;
    // Each -1 leaves one enquiry without an answer. The driver must give up after the sixth, and
    // since the frame may follow only an acknowledged enquiry, no STX may appear in the
    // transcript.
    line.family->Enquiries({-1, -1, -1, -1, -1, -1});
    EXPECT_FALSE(line.driver.CutPaper());
    const QByteArray transcript = line.Transcript();
    EXPECT_EQ(transcript.count("> <ENQ>"), 6);
    EXPECT_FALSE(transcript.contains("<STX>"));
}

TEST(EpsonProtocol, LineThatDropsMidFrameLeavesTheDriverReady)
{
    EpsonLine<CEpsonDM60> line;
    // CutPaper uses up the first three actions with its three attempts, so the fourth is left for
    // GetVersion. Bytes kept from the answer that was cut off would spoil the version text.
    line.peer->Script({DeviceAction::Of(DeviceAction::Cut), DeviceAction::Of(DeviceAction::Silent),
                       DeviceAction::Of(DeviceAction::Silent), DeviceAction::Reply("1234/", 0, 0)});
    EXPECT_FALSE(line.driver.CutPaper());
    EXPECT_EQ(line.driver.GetVersion(), CString("1234"));
}

TEST(EpsonProtocol, HangUpReachesTheApplicationAsPortException)
{
    EpsonLine<CEpsonDM60> line;
    line.peer->Script({DeviceAction::Of(DeviceAction::Hangup)});
    // A hang-up is not reported as FALSE like silence or NAK but leaves the driver as an
    // exception, so callers have to be ready for both.
    EXPECT_NE(PortErrorOf([&] { line.driver.CutPaper(); }), 0u);
}

TEST(EpsonProtocol, IdentityNumberAndDateFromTheirFields)
{
    EpsonLine<CEpsonFiscal210> line;
    line.peer->Script({DeviceAction::Reply("A1/B2/C3/"), DeviceAction::Reply("1/2/3/4/5/"),
                       DeviceAction::Reply("1/2/3/4/5/77/"), DeviceAction::Reply("240109/1200/"),
                       DeviceAction::Reply("", 0x05)});
    // The identity is put together from the third field and then the first; the second is left
    // out.
    EXPECT_EQ(line.driver.GetID(), CString("C3A1"));
    // The number is read from the sixth field. The first answer has only five, which gives 0
    // instead of a neighbouring field; the second answer has 77 there.
    EXPECT_EQ(line.driver.GetParNBR(), 0);
    EXPECT_EQ(line.driver.GetParNBR(), 77);
    SYSTEMTIME date {};
    line.driver.GetDateTime(date);
    // The date field is read as day, month and two-digit year: 240109 becomes 24 January 2009. The
    // time field 1200 is not carried over, so the hour stays 0.
    EXPECT_EQ(date.wYear, 2009);
    EXPECT_EQ(date.wMonth, 1);
    EXPECT_EQ(date.wDay, 24);
    EXPECT_EQ(date.wHour, 0);
    // A failed exchange is no identity, even with an old answer in hand.
    EXPECT_EQ(line.driver.GetID(), CString());
}

TEST(EpsonDM60, ReceiptTranscript)
{
    EpsonLine<CEpsonDM60> line;
    line.peer->Script({DeviceAction::Reply("", 0, 0x02), DeviceAction::Reply("", 0, 0x06),
                       DeviceAction::Reply("", 0, 0x06), DeviceAction::Reply("", 0, 0x06),
                       DeviceAction::Reply("", 0, 0x06)});
    EXPECT_TRUE(line.driver.SaleToEcr(-2, 1.5, CString("ΓΑΛΑ/ΚΡΕΜΑ"), 3, 0, 0));
    EXPECT_TRUE(line.driver.SaleToDepart(1, 12.3, CString(""), 1, 5));
    EXPECT_TRUE(line.driver.DiscountPercentage(10, CString("EKPTOSH"), 0, 7, 1));
    // A discount of 0 counts as done without any exchange. Its text would show up in the golden
    // transcript if a frame went out after all.
    EXPECT_TRUE(line.driver.DiscountAmount(0, CString("nothing sent"), 1, 0, 0));
    EXPECT_TRUE(line.driver.CloseSale(1, 25.5));
    ExpectGolden("epson-dm60-receipt.txt", line.Transcript());
}

TEST(EpsonDM60, ReportOnlyWithTheDayOpenAndAfterTheDeviceIsIdle)
{
    {
        // With status 00h the report is refused before its "x/" request is sent. The second half
        // differs by answering with 02h, which lets the report run.
        EpsonLine<CEpsonDM60> line;
        line.peer->Script({DeviceAction::Reply("", 0, 0x00)});
        EXPECT_FALSE(line.driver.ReportXZ(1));
        EXPECT_FALSE(line.Transcript().contains("x/"));
    }
    EpsonLine<CEpsonDM60> line;
    line.peer->Script({DeviceAction::Reply("", 0, 0x02), DeviceAction::Reply("", 0, 0x02),
                       DeviceAction::Reply("", 0, 0x02), DeviceAction::Reply("", 0, 0x02)});
    EXPECT_TRUE(line.driver.ReportXZ(1));
    ExpectGolden("epson-dm60-zreport.txt", line.Transcript());
}

TEST(EpsonFiscal210, SaleInTheOemCodePageWaitsWhileBusy)
{
    EpsonLine<CEpsonFiscal210> line;
    // The two Busy answers must be waited out without sending the sale again or failing; the last
    // reply then ends the wait.
    line.peer->Script({DeviceAction::Reply(), DeviceAction::Of(DeviceAction::Busy),
                       DeviceAction::Of(DeviceAction::Busy), DeviceAction::Reply()});
    EXPECT_TRUE(line.driver.SaleToEcr(1, 2, CString("Τσάι ΒΟΥΝΟΥ"), 2, 0, 1));
    EXPECT_TRUE(line.driver.ReportXZ(0));
    ExpectGolden("epson-fiscal210-sale.txt", line.Transcript());
}

TEST(EpsonFiscal210, DeviceBusyPastTheDeadlineFailsTheLine)
{
    EpsonLine<CEpsonFiscal210> line;
    line.peer->Script({DeviceAction::Reply()});
    // The sale gets its one good reply, and after that the device is busy for good. The call has
    // to come back with FALSE at the deadline instead of waiting on.
    line.peer->Otherwise(DeviceAction::Of(DeviceAction::Busy));
    EXPECT_FALSE(line.driver.SaleToEcr(1, 2, CString("X"), 2, 0, 0));
}

TEST(Hitec458G, VerifyingExchangeAsksAgainForABadChecksum)
{
    EpsonLine<CHitec458G> line(true);
    // Here a garbled answer is followed by another request, unlike CEpsonDM60 above, where the
    // same action fails the call at once.
    line.peer->Script({DeviceAction::Of(DeviceAction::Garbled), DeviceAction::Reply()});
    EXPECT_TRUE(line.driver.SaleToEcr(3, 0.99, CString("MIKRO"), 4, 0, 0));
    line.peer->Script({DeviceAction::Reply("", 0x22)});
    EXPECT_FALSE(line.driver.DiscountPercentage(1.5, CString("X"), 1, -1, 0));
    EXPECT_EQ(line.driver.m_nError, 0x22);
    ExpectGolden("epson-hitec-sale.txt", line.Transcript());
}

TEST(NCRRealPos, CloseSalePaysTheDeviceTotalAndEndsTheReceipt)
{
    EpsonLine<CNCRRealPos> line;
    // The total 12.40 stands in the seventh field, behind fields numbered 1 to 6 so that a wrong
    // index would show. CloseSale is given 0 as the amount paid, and the scripted total ignores
    // the 2 percent discount line, so an amount worked out by the driver itself would differ.
    line.peer->Script({DeviceAction::Reply(), DeviceAction::Reply(), DeviceAction::Reply(),
                       DeviceAction::Reply("1/2/3/4/5/6/12.40/"), DeviceAction::Reply(), DeviceAction::Reply(),
                       DeviceAction::Reply()});
    EXPECT_TRUE(line.driver.SaleToEcr(1, 12.4, CString("ΑΣΠΙΡΙΝΗ 500MG"), 1, 0, 0));
    EXPECT_TRUE(line.driver.DiscountPercentage(2, CString("ΕΚΠΤΩΣΗ"), 1, 7, 0));
    EXPECT_TRUE(line.driver.CloseSale(2, 0));
    ExpectGolden("epson-ncr-receipt.txt", line.Transcript());
}

TEST(NCRRealPos, ZReportRefusedForTheDateIsRepeatedAsDayClosing)
{
    EpsonLine<CNCRRealPos> line;
    // Error 51h on the first request is what sends the driver down its second path. The two checks
    // below prove that both requests went out, but not in which order.
    line.peer->Script({DeviceAction::Reply("", 0x51), DeviceAction::Reply(), DeviceAction::Reply("240109/"),
                       DeviceAction::Reply(), DeviceAction::Reply(), DeviceAction::Reply()});
    EXPECT_TRUE(line.driver.ReportXZ(1));
    const QByteArray transcript = line.Transcript();
    EXPECT_TRUE(transcript.contains("x/0/")) << transcript.constData();
    EXPECT_TRUE(transcript.contains("x/2/")) << transcript.constData();
}

TEST(NCRRealPos, ReadFlashWritesTheMonthFiles)
{
    tv::test::TempDrives drives;
    drives.Write(QStringLiteral("C:\\Flash\\readme.txt"), "flash files\r\n");
    EpsonLine<CNCRRealPos> line;
    // The date 150309 gives the folders 2009 and 03, NCR42 the folder above them, and the second
    // field of "x/FM01/" the start of the file names. Records starting with 0 go to the _a file
    // and those with 3 to the _b file; the one with 5 is dropped.
    line.peer->Script({DeviceAction::Reply("150309/"), DeviceAction::Reply(), DeviceAction::Reply("NCR42/"),
                       DeviceAction::Reply(), DeviceAction::Reply("x/FM01/"), DeviceAction::Reply("0/LINE ONE/"),
                       DeviceAction::Reply("5/IGNORED/"), DeviceAction::Reply("0/LINE TWO/"),
                       DeviceAction::Reply("3/TOTALS/")});
    EXPECT_TRUE(line.driver.ReadFlash(CString("C:\\Flash\\")));
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\Flash\\NCR42\\2009\\03\\FM01_a.txt")),
              QByteArray("LINE ONE\r\nLINE TWO\r\n"));
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\Flash\\NCR42\\2009\\03\\FM01_b.txt")), QByteArray("TOTALS\r\n"));
}

TEST(NCRRealPos, ReadFlashNamesNoFileOutsideItsFolderWhateverTheDeviceAnswers)
{
    // An identity that holds path parts is replaced by NCR7109. A name that holds a path, or is a
    // reserved Windows device name such as CON, is replaced by the date, 150309 becoming 20090315.
    // A plain space is no reason for replacement, so "FM 01" stays.
    const struct {
        const char* identity;
        const char* name;
        const char* folder;  // where the two files must be written
        const char* file;
    } cases[] = {
        {"NCR42", "C:\\Keep", "C:\\Flash\\NCR42\\2009\\03\\", "20090315"},
        {"..\\..", "..\\..\\..\\Keep", "C:\\Flash\\NCR7109\\2009\\03\\", "20090315"},
        {"C:\\Other", "FM 01", "C:\\Flash\\NCR7109\\2009\\03\\", "FM 01"},
        {"NCR42", "CON", "C:\\Flash\\NCR42\\2009\\03\\", "20090315"},
    };
    for (const auto& c : cases) {
        tv::test::TempDrives drives;
        // This file stands where "C:\Keep" plus "_a.txt" would land, so a name used as received
        // would change its content.
        drives.Write(QStringLiteral("C:\\Keep_a.txt"), "kept\r\n");
        drives.Write(QStringLiteral("C:\\Flash\\readme.txt"), "flash files\r\n");
        EpsonLine<CNCRRealPos> line;
        line.peer->Script({DeviceAction::Reply("150309/"), DeviceAction::Reply(),
                           DeviceAction::Reply(QByteArray(c.identity) + "/"), DeviceAction::Reply(),
                           DeviceAction::Reply("x/" + QByteArray(c.name) + "/"), DeviceAction::Reply("0/LINE/"),
                           DeviceAction::Reply("3/TOTALS/")});
        EXPECT_TRUE(line.driver.ReadFlash(CString("C:\\Flash"))) << c.name;
        EXPECT_EQ(drives.Read(QStringLiteral("C:\\Keep_a.txt")), QByteArray("kept\r\n")) << c.name;
        const QString folder = QString::fromLatin1(c.folder) + QString::fromLatin1(c.file);
        EXPECT_EQ(drives.Read(folder + QStringLiteral("_a.txt")), QByteArray("LINE\r\n")) << c.name;
        EXPECT_EQ(drives.Read(folder + QStringLiteral("_b.txt")), QByteArray("TOTALS\r\n")) << c.name;
    }
}

// A port attached to a simulated line: the driver's writes reach the line and each write
// releases the device's next answer, with no deadline on either side; Close lets go of it.
TEST(EpsonProtocol, DriverRunsOverAnAttachedLineWithoutADevice)
{
    class Line : public CPortLine {
    public:
        DWORD Read(void* buffer, DWORD count) override
        {
            // Returns what is there, up to count and possibly 0 bytes, and never waits. The bytes
            // handed out are removed, so the rest stays for the next call.
            const DWORD n = std::min<DWORD>(count, static_cast<DWORD>(ready.size()));
            memcpy(buffer, ready.constData(), n);
            ready.remove(0, n);
            return n;
        }
        DWORD Write(const void* buffer, DWORD count) override
        {
            // One answer is released for each Write call, not for each byte, so the answers must
            // match the driver's sequence of writes.
            written += QByteArray(static_cast<const char*>(buffer), static_cast<int>(count));
            if (!answers.isEmpty())
                ready += answers.takeFirst();
            return count;
        }
        QList<QByteArray> answers;
        QByteArray ready;
        QByteArray written;
    } line;
    // two enquiries acknowledged, then the answer to "?/" (checksum 87 of "00/00/06/READY/")
    line.answers = {"\x06", "\x06", "\x06\x02" "00/00/06/READY/87\x03"};
    CEpsonDM60 ecr;
    ecr.SetDeadlines(DEVICE_DEADLINES{0, 0, 0});
    // The port is given only the address of the line, so the line is declared before the driver
    // and outlives it.
    ecr.m_Port.AttachLine(&line);
    ASSERT_TRUE(ecr.IsOpened());
    // The answer is accepted because its digits fit: the bytes up to the last slash sum to 855,
    // and 855 mod 256 = 87, which modulo 100 leaves as it is.
    EXPECT_EQ(ecr.GetStatus(), CString("READY"));
    EXPECT_EQ(0x06, ecr.m_nFiscalStatus);
    // Two enquiries come before the frame, then "?/" with its checksum 10 between STX and ETX, and
    // last the acknowledgement of the answer.
    EXPECT_EQ(QByteArray("\x05\x05\x02?/10\x03\x06"), line.written);
    ecr.Close();
    EXPECT_FALSE(ecr.IsOpened());
}
