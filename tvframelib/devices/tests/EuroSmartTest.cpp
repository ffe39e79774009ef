// The EuroSmart cash register against a simulated register.
#include "tvframelib/devices/EuroSmart.h"
#include "tvframelib/devices/tests/DeviceTestSupport.h"

using namespace devtest;
using tv::peers::DeviceAction;
using tv::peers::EuroSmartFamily;

namespace {

using EuroSmartLine = DriverOnLine<EuroSmartFamily, CEuroSmart>;

QByteArray Codes(CEuroSmart& ecr, double value, int decimals, BOOL trim)
{
    BYTE buffer[32];
    memset(buffer, 0xEE, sizeof buffer);
    DWORD length = 0;
    ecr.ConvertNum(value, buffer, length, decimals, trim);
    return QByteArray(reinterpret_cast<char*>(buffer), static_cast<int>(length));
}

} // namespace

TEST(EuroSmart, NumbersAsKeyCodes)
{
    CEuroSmart ecr;
    EXPECT_EQ(Codes(ecr, 1.5, 2, FALSE), QByteArray("\x01\x0D\x05\x0A"));
    EXPECT_EQ(Codes(ecr, 2, 3, TRUE), QByteArray("\x02"));
    EXPECT_EQ(Codes(ecr, 10.25, 3, TRUE), QByteArray("\x01\x0A\x0D\x02\x05"));
    // A sign has no key: no code and no unwritten position.
    EXPECT_EQ(Codes(ecr, -1.5, 2, FALSE), QByteArray("\x01\x0D\x05\x0A"));
}

TEST(EuroSmart, ReceiptTranscript)
{
    EuroSmartLine line;
    EXPECT_TRUE(line.driver.SaleToEcr(2, 1.5, CString("ΒΙΤΑΜΙΝΗ C 1000MG ΑΝΑΒΡΑΖΟΝΤΑ ΔΙΣΚΙΑ"), 3, 0, 0));
    EXPECT_FALSE(line.driver.m_bNewReceipt);
    EXPECT_TRUE(line.driver.SaleToDepart(-1, 1.5, CString(""), 3, 0));
    EXPECT_TRUE(line.driver.DiscountAmount(0.5, CString("ΕΚΠΤΩΣΗ"), 1, 0, 0));
    EXPECT_TRUE(line.driver.CloseSale(1, 20));
    EXPECT_TRUE(line.driver.ReportXZ(1));
    EXPECT_TRUE(line.driver.Disconnect());
    ExpectGolden("eurosmart-receipt.txt", line.Transcript());
}

TEST(EuroSmart, SequenceSixteenAndDataDleAreDoubled)
{
    EuroSmartLine line;
    line.driver.m_nSequence = 0x0F;
    line.family->ExpectSequence(0x10);
    EXPECT_TRUE(line.driver.WriteRead(QByteArray("A\x10\x01", 3), 0));
    EXPECT_TRUE(line.driver.WriteRead(QByteArray("A\x01", 2), 0));
    QList<QByteArray> requests;
    for (const QByteArray& entry : line.Transcript().split('\n'))
        if (entry.startsWith("> <DLE>"))
            requests << entry;
    ASSERT_GE(requests.size(), 2);
    // DLE STX, DLE DLE (sequence 10h), 00 00 00, 'A', DLE DLE, 01, DLE ETX and the check byte:
    // 10h ^ 'A' ^ 01h ^ 03h = 53h, the doubled DLE cancelling out.
    const QByteArray frame("\x10\x02\x10\x10\x00\x00\x00" "A\x10\x10\x01\x10\x03\x53", 14);
    EXPECT_EQ(requests[0], "> " + tv::peers::DevicePeer::Printable(frame));
    // The same data without its 10h byte (sequence 11h) checks the same but for the sequence.
    const QByteArray plain("\x10\x02\x11\x00\x00\x00" "A\x01\x10\x03\x52", 11);
    EXPECT_EQ(requests[1], "> " + tv::peers::DevicePeer::Printable(plain));
    EXPECT_EQ(line.driver.m_nSequence, 0x11);
}

TEST(EuroSmart, DepartmentSixteenAndLongDescriptionsPassTheRegistersCheck)
{
    // Department 16 is the byte 10h; a 16-character description carries its length 10h.
    EuroSmartLine line;
    EXPECT_TRUE(line.driver.SaleToEcr(1, 2.5, CString("ΑΣΠΙΡΙΝΗ 500MG20"), 16, 0, 0));
    EXPECT_TRUE(line.driver.DiscountAmount(0.1, CString("ΕΚΠΤΩΣΗ ΜΕΛΟΥΣ"), 1, 0, 0));
    line.Transcript();
    EXPECT_EQ(line.peer->Faults(), QStringList());
}

TEST(EuroSmart, ErrorsOfTheRegisterFail)
{
    struct Case {
        const char* name;
        DeviceAction answer;
        BYTE error;
    } cases[] = {{"error code", DeviceAction::Reply({}, 0x07), 0x07},
                 {"error frame", DeviceAction::Of(DeviceAction::Garbled), 20},
                 {"NAK", DeviceAction::Of(DeviceAction::Nak), 20},
                 {"silent", DeviceAction::Of(DeviceAction::Silent), 20},
                 {"cut", DeviceAction::Of(DeviceAction::Cut), 20}};
    for (const Case& c : cases) {
        EuroSmartLine line;
        line.peer->Script({c.answer});
        EXPECT_FALSE(line.driver.CloseSale(1, 0)) << c.name;
        EXPECT_EQ(line.driver.m_nError, c.error) << c.name;
        EXPECT_TRUE(line.driver.CloseSale(1, 0)) << c.name << ": ready for the next command";
    }
}

TEST(EuroSmart, EnquiryRefusalsAndSilence)
{
    EuroSmartLine line;
    line.family->Enquiries({0x07, 0x07, 0x15, 0x06});
    EXPECT_TRUE(line.driver.IsConnected());
    EXPECT_EQ(line.Transcript().count("> <ENQ>"), 4);

    line.family->Enquiries({0x1B, -1, -1, -1});
    EXPECT_FALSE(line.driver.IsConnected());
    EXPECT_EQ(line.driver.m_nError, 3);

    // A register that keeps refusing is asked no longer than the reply deadline.
    line.family->OtherwiseEnquiries(0x07);
    line.driver.m_Deadlines.dwReply = 1000;
    EXPECT_FALSE(line.driver.IsConnected());
    EXPECT_EQ(line.driver.m_nError, 2);
}

TEST(EuroSmart, NegativeDiscountIsRefusedUnsent)
{
    EuroSmartLine line;
    EXPECT_FALSE(line.driver.DiscountPercentage(-5, CString("ΠΡΟΣΑΥΞΗΣΗ"), 0, 0, 0));
    EXPECT_TRUE(line.driver.DiscountPercentage(0, CString("X"), 0, 0, 0));
    EXPECT_TRUE(line.Transcript().isEmpty());
}
