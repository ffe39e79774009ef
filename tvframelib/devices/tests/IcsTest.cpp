// The ICS cash registers against a simulated register.
#include "tvframelib/devices/ICS.h"
#include "tvframelib/devices/tests/DeviceTestSupport.h"

using namespace devtest;
using tv::peers::DeviceAction;
using tv::peers::IcsFamily;

// Checks the two ICS register drivers against a simulated register that answers from a script. The
// tests follow the m_bNewReceipt flag through sales and closings, read receipt numbers out of
// answer texts, and compare whole receipts with golden transcripts. Scripted answers are used in
// order, so they must match the requests a driver call makes.
template <class Driver>
using IcsLine = DriverOnLine<IcsFamily, Driver>;

TEST(IcsMicro, ReceiptTranscript)
{
    IcsLine<CICSMicro> line;
    line.peer->Script({DeviceAction::Reply(), DeviceAction::Reply(), DeviceAction::Reply(),
                       DeviceAction::Reply("XN00042 OK")});
    EXPECT_TRUE(line.driver.SaleToEcr(2.5, 1.2, CString("Γάλα"), 3, 0, 0));
    EXPECT_FALSE(line.driver.m_bNewReceipt);
    // The number is picked out of the surrounding text: "XN00042 OK" gives 42.
    EXPECT_EQ(line.driver.GetParNBR(), 42);
    EXPECT_TRUE(line.driver.SaleToEcr(-1, 0.5, CString("ΨΩΜΙ ΣΙΚΑΛΗΣ"), 10, 0, 1));
    EXPECT_TRUE(line.driver.DiscountAmount(1.5, CString("ΕΚΠΤΩΣΗ"), 1, 0, 0));
    EXPECT_TRUE(line.driver.DiscountPercentage(12.5, CString("ΕΚΠΤ"), 0, 0, 0));
    // A negative percentage is accepted here and goes out as a line of its own kind, which the
    // golden transcript fixes.
    EXPECT_TRUE(line.driver.DiscountPercentage(-10, CString("ΠΡΟΣΑΥΞΗΣΗ"), 0, 0, 0));
    EXPECT_TRUE(line.driver.CloseSale(1, 0));
    EXPECT_TRUE(line.driver.m_bNewReceipt);
    EXPECT_TRUE(line.driver.CloseSale(2, 12.345));
    EXPECT_TRUE(line.driver.ReportXZ(1));
    EXPECT_TRUE(line.driver.ReportXZ(0));
    ExpectGolden("ics-micro-receipt.txt", line.Transcript());
}

TEST(IcsMicro, UnansweredOrBrokenAnswersFailAndKeepTheReceiptOpen)
{
    struct Case {
        const char* name;
        DeviceAction answer;
    } cases[] = {{"silent", DeviceAction::Of(DeviceAction::Silent)},
                 {"no CR after EOT", DeviceAction::Of(DeviceAction::Garbled)},
                 {"cut", {DeviceAction::Cut, "ANSWER TEXT", 0, 0}}};
    for (const Case& c : cases) {
        IcsLine<CICSMicro> line;
        // The first answer is good, so the sale breaks off after it has begun. The flag must still
        // be TRUE, or the next sale would go on with a receipt that was never opened.
        line.peer->Script({DeviceAction::Reply(), c.answer});
        EXPECT_FALSE(line.driver.SaleToEcr(1, 1, CString("A"), 1, 0, 0)) << c.name;
        EXPECT_TRUE(line.driver.m_bNewReceipt) << c.name;
        // The register is ready again for the next command.
        EXPECT_TRUE(line.driver.IsConnected()) << c.name;
    }
    IcsLine<CICSMicro> line;
    line.peer->Script({DeviceAction::Of(DeviceAction::Silent)});
    EXPECT_FALSE(line.driver.ReportXZ(1));
    // Silence at the first request has to stop the report before its T1 command is sent.
    EXPECT_FALSE(line.Transcript().contains("T1"));
}

TEST(IcsElegant, ReceiptTranscript)
{
    IcsLine<CICSElegant> line;
    line.peer->Script({DeviceAction::Reply(), DeviceAction::Reply(), DeviceAction::Reply(), DeviceAction::Reply(),
                       DeviceAction::Reply(), DeviceAction::Reply(), DeviceAction::Reply(), DeviceAction::Reply(),
                       DeviceAction::Reply(), DeviceAction::Reply("001234")});
    EXPECT_TRUE(line.driver.SaleToEcr(-3, 2, CString("ΘΕΡΜΟΜΕΤΡΟ ΨΗΦΙΑΚΟ ΜΕΓΑΛΟ"), 12, 0, 0));
    // Unlike CICSMicro, a sale on this driver leaves the flag set.
    EXPECT_TRUE(line.driver.m_bNewReceipt);
    EXPECT_TRUE(line.driver.CloseSale(3, 6));
    EXPECT_EQ(line.driver.GetParNBR(), 1234);
    ExpectGolden("ics-elegant-receipt.txt", line.Transcript());
}

TEST(IcsElegant, FailedNumberQueryGivesZero)
{
    IcsLine<CICSElegant> line;
    // The 4711 is used up by IsConnected. When the number query is then cut off, the result must
    // be 0 and not that older answer.
    line.peer->Script({DeviceAction::Reply("4711"), DeviceAction::Reply(), DeviceAction::Of(DeviceAction::Cut)});
    EXPECT_TRUE(line.driver.IsConnected());
    EXPECT_EQ(line.driver.GetParNBR(), 0);
}
