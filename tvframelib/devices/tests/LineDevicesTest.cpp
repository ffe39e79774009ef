// The receipt printer, the barcode collector and the scale against simulated devices.
#include "tvframelib/devices/LineDevices.h"
#include "tvframelib/devices/tests/DeviceTestSupport.h"

#include "platform/win32/CodePage.h"
#include "tests/support/TempDrives.h"

using namespace devtest;
using tv::peers::DeviceAction;
using tv::peers::LineFamily;

TEST(SerialPrinter, PrinterLettersForGreek)
{
    CSerialPrinter printer;
    struct Case {
        const char* text;
        QByteArray bytes;
    } cases[] = {{"ΆΑΈΕΉΗΊΙΪΌΟΎΥΫ", "AAEEHHIIIOOYYY"},
                 {"ΒΖΚΜΝΡΤΧ", "BZKMNPTX"},
                 {"ΓΔΘΣΦΩ", "\xE2\xEC\xE9\xE4\xE8\xEA"},
                 {"άαβδμοπστ", "\xE0\xE0\xE1\xEB\xE6o\xE3\xE5\xE7"},
                 {"ΛΞΠΨ γεζ", ToAnsi(CString("ΛΞΠΨ γεζ"))}};
    for (const Case& c : cases)
        EXPECT_EQ(ToAnsi(printer.ConvertGr2En(CString(c.text))), c.bytes) << c.text;
    EXPECT_EQ(printer.ConvertEn2Gr(CString("ABC")), CString("ΑΒC"));
}

TEST(SerialPrinter, LinesAndFileBlocks)
{
    tv::test::TempDrives drives;
    SimulatedDevice<LineFamily> device(LineFamily::Printer);
    QByteArray file(600, 'x');
    drives.Write(QStringLiteral("C:\\Print\\receipt.txt"), file);
    CSerialPrinter printer;
    printer.m_Deadlines = ShortDeadlines();
    EXPECT_FALSE(printer.Initial(TestPort, 10, CString("C:\\Print\\missing.txt")));
    EXPECT_FALSE(printer.m_Port.IsOpen());
    ASSERT_TRUE(printer.Initial(TestPort, 10, CString("C:\\Print\\receipt.txt")));
    EXPECT_TRUE(printer.WriteRead(printer.ConvertGr2En(CString("ΣΥΝΟΛΟ 12,50"))));
    EXPECT_TRUE(printer.WriteRead(CString("")));
    EXPECT_FALSE(printer.WriteRead(CString(QString(255, u'x'))));
    EXPECT_TRUE(printer.ReadWriteData());
    const QByteArray transcript = device.Transcript();
    EXPECT_TRUE(transcript.startsWith("> {E4}YNO{CB}O 12,50<LF><CR>\n> <LF><CR>\n")) << transcript.constData();
    EXPECT_EQ(transcript.count('x'), 600) << transcript.constData();
    printer.Close();
    EXPECT_FALSE(printer.m_bFileOpen);
}

TEST(SerialPrinter, WaitsForCrAndLf)
{
    SimulatedDevice<LineFamily> device(LineFamily::Printer);
    CSerialPrinter printer;
    printer.m_Deadlines = ShortDeadlines();
    ASSERT_TRUE(printer.Initial(TestPort, 10, CString()));
    device.peer->Send("\n...\r");
    EXPECT_TRUE(printer.ReadData());
    device.peer->Send("\r");
    EXPECT_FALSE(printer.ReadData());
}

TEST(MicroScan, ReadingGivesDistinctCodesSortedByValue)
{
    SimulatedDevice<LineFamily> device(LineFamily::Collector);
    device.peer->Script({DeviceAction::Reply("A1 RP2, B7"), DeviceAction::Reply("A1 RP2, B7, a1 RP5")});
    CMicroScan scan;
    scan.m_Deadlines = ShortDeadlines();
    ASSERT_TRUE(scan.Initial(TestPort, 10));
    EXPECT_TRUE(scan.WriteRead(CString("R")));
    ASSERT_EQ(scan.GetCount(), 2);
    CString code;
    int count = 0;
    EXPECT_TRUE(scan.GetAt(0, code, count));
    EXPECT_EQ(code, CString("B7"));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(scan.GetAt(1, code, count));
    EXPECT_EQ(code, CString("A1"));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(scan.m_recCurrent.value, 2);
    EXPECT_FALSE(scan.GetAt(2, code, count));
    EXPECT_EQ(code, CString("A1"));
    ExpectGolden("microscan-reading.txt", device.Transcript());
}

TEST(MicroScan, AnswerCases)
{
    struct Case {
        const char* name;
        std::vector<DeviceAction> answers;
        BOOL result;
        int records;
    };
    const Case cases[] = {
        {"only CR LF", {DeviceAction::Reply(""), DeviceAction::Reply("")}, TRUE, 0},
        {"no commas", {DeviceAction::Reply("5201234567890"), DeviceAction::Reply("5201234567890")}, TRUE, 1},
        {"shorter second answer", {DeviceAction::Reply("A,B,C"), DeviceAction::Reply("A")}, TRUE, 3},
        {"no first answer", {DeviceAction::Of(DeviceAction::Silent)}, FALSE, 0},
        {"line without its end", {DeviceAction::Reply("A"), DeviceAction::Of(DeviceAction::Cut)}, FALSE, 0},
        {"line too long", {DeviceAction::Reply(QByteArray(600, '7'))}, FALSE, 0},
    };
    for (const Case& c : cases) {
        SimulatedDevice<LineFamily> device(LineFamily::Collector);
        for (const DeviceAction& a : c.answers)
            device.peer->Script({a});
        CMicroScan scan;
        scan.m_Deadlines = ShortDeadlines();
        ASSERT_TRUE(scan.Initial(TestPort, 10));
        EXPECT_EQ(scan.WriteRead(CString("R")), c.result) << c.name;
        EXPECT_EQ(scan.GetCount(), c.records) << c.name;
    }
}

TEST(MicroScan, ValuesComparedAsThreeDigitTexts)
{
    CMicroScan::REC_BARCODE a, b;
    a.value = 1000;
    b.value = 999;
    EXPECT_EQ(CMicroScan::CompareBarcode(a, b), -1);
    b.value = 1000;
    EXPECT_EQ(CMicroScan::CompareBarcode(a, b), 0);
    a.value = 7;
    b.value = 12;
    EXPECT_EQ(CMicroScan::CompareBarcode(a, b), -1);
    EXPECT_EQ(CMicroScan::CompareBarcode(b, a), 1);
}

TEST(LeonEng, FramesOfTheScale)
{
    struct Case {
        const char* name;
        QByteArray stream;
        BOOL result;
        double weight;
        BYTE status;
    } cases[] = {
        {"seven characters", "\x50 12.345\r", TRUE, 12.345, 0x50},
        {"eight characters, sign", "\x51-001.250\r", TRUE, -1.25, 0x51},
        {"status without 10h", "\x40 12.345\r", FALSE, 0, 0x40},
        {"partial frame first", "345\r\x50  0.500\r", TRUE, 0.5, 0x50},
        {"no frame", "12", FALSE, 0, 0},
    };
    for (const Case& c : cases) {
        SimulatedDevice<LineFamily> device(LineFamily::Scale);
        CLeonEng scale;
        scale.m_Deadlines = ShortDeadlines();
        ASSERT_TRUE(scale.Initial(TestPort, 10, 1200, 2, 7, 0));
        device.peer->Send(c.stream);
        EXPECT_EQ(scale.ReadData(), c.result) << c.name;
        EXPECT_DOUBLE_EQ(scale.m_dWeight, c.weight) << c.name;
        EXPECT_EQ(scale.m_nStatus, c.status) << c.name;
    }
}
