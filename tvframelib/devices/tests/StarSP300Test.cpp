// The SP300 fiscal printer against a simulated printer.
#include "tvframelib/devices/StarSP300.h"
#include "tvframelib/devices/tests/DeviceTestSupport.h"

using namespace devtest;
using tv::peers::DeviceAction;
using tv::peers::StarFamily;

using StarLine = DriverOnLine<StarFamily, CStarSP300>;

TEST(StarSP300, ReceiptTranscript)
{
    StarLine line;
    line.peer->Script({DeviceAction::Reply({}, 0, 0), DeviceAction::Reply(), DeviceAction::Reply(),
                       DeviceAction::Reply(), DeviceAction::Reply(), DeviceAction::Reply(), DeviceAction::Reply(),
                       DeviceAction::Reply({}, 0, 730), DeviceAction::Reply()});
    EXPECT_TRUE(line.driver.SaleToEcr(1.234, 2, CString("ASPIRINE"), 1, 0, 0));
    EXPECT_EQ(line.driver.m_nLastLineAmount, 247);
    EXPECT_TRUE(line.driver.SaleToDepart(1, 12.5, CString("MASKA"), 2, 0));
    EXPECT_TRUE(line.driver.DiscountPercentage(10, CString("EKPTOSH"), 0, 0, 0));
    EXPECT_EQ(line.driver.m_nLastLineAmount, 1125);
    EXPECT_TRUE(line.driver.SaleToDepart(-2, 1.5, CString(""), 1, 0));
    EXPECT_EQ(line.driver.m_nLastLineAmount, -300);
    EXPECT_EQ(line.driver.m_nReceiptTotal, 247 + 1125 - 300);
    EXPECT_TRUE(line.driver.CloseSale(1, 5, CString()));
    EXPECT_TRUE(line.driver.TransOfCash(0.004, 0));
    ExpectGolden("sp300-receipt.txt", line.Transcript());
}

TEST(StarSP300, FramesOfReportsAndQueries)
{
    StarLine line;
    line.peer->Script({DeviceAction::Reply(), DeviceAction::Reply({}, 0, 4711), DeviceAction::Reply({}, 0, 1)});
    EXPECT_TRUE(line.driver.ReportXZ(0));
    EXPECT_EQ(line.driver.GetParNBR(), 4711);
    EXPECT_TRUE(line.driver.IsSaleOpened(1));
    EXPECT_TRUE(line.Transcript().startsWith("> {E5}{F1}{FE}{90}<SOH>{91}{91}\n"));
}

TEST(StarSP300, FailedExchangesLeaveTheTotals)
{
    struct Case {
        const char* name;
        DeviceAction answer;
    } cases[] = {{"NAK", DeviceAction::Of(DeviceAction::Nak)},
                 {"short reply", DeviceAction::Of(DeviceAction::Cut)},
                 {"silence", DeviceAction::Of(DeviceAction::Silent)}};
    for (const Case& c : cases) {
        StarLine line;
        line.peer->Script({c.answer});
        EXPECT_FALSE(line.driver.SaleToDepart(2, 3, CString("X"), 1, 0)) << c.name;
        EXPECT_EQ(line.driver.m_nReceiptTotal, 0) << c.name;
        line.peer->Script({c.answer});
        EXPECT_EQ(line.driver.GetParNBR(), 0) << c.name;
        line.peer->Script({c.answer});
        EXPECT_DOUBLE_EQ(line.driver.GetRestReceipt(), 0) << c.name;
        EXPECT_TRUE(line.driver.SaleToDepart(2, 3, CString("X"), 1, 0)) << c.name << ": ready again";
        EXPECT_EQ(line.driver.m_nReceiptTotal, 600) << c.name;
    }
}

TEST(StarSP300, CountedRepliesAndTheirBound)
{
    StarLine line;
    QByteArray counted(8 + 25 * 3, 'r');
    counted.replace(2, 4, QByteArray("\x03\x00\x00\x00", 4));
    line.peer->Script({DeviceAction::Reply(counted)});
    EXPECT_TRUE(line.driver.WriteRead(QByteArray("7")));
    EXPECT_EQ(line.driver.m_Reply.size(), 83);
    QByteArray huge(8, 'r');
    huge.replace(2, 4, QByteArray("\xFF\xFF\xFF\x00", 4));
    line.peer->Script({DeviceAction::Reply(huge)});
    EXPECT_FALSE(line.driver.WriteRead(QByteArray("7")));
}
