// The printers of the spooler: enumeration, forms, device blocks and the application's printer.
#include "tvframelib/print/EnumPrinters.h"

#include <gtest/gtest.h>

namespace {

class PrinterEnumeration : public ::testing::Test {
protected:
    void SetUp() override
    {
        tv::print::TestPrinter laser;
        laser.name = "HP LaserJet";
        laser.share = "hplj";
        laser.location = "Γραφείο";
        laser.port = "LPT1:";
        tv::print::TestPrinter label;
        label.name = "Zebra";
        label.port = "\\\\server\\zebra";
        label.forms = {"A5"};
        label.form = "A5";
        tv::print::InstallPrinters({laser, label}, "HP LaserJet");
    }
    void TearDown() override { tv::print::UseSystemPrinters(); }
};

TEST_F(PrinterEnumeration, ListsThePrintersAndAnswersErrorOutsideTheLists)
{
    CEnumPrinters printers;
    ASSERT_EQ(printers.GetPrinterCount(), 2);
    EXPECT_EQ(printers.GetPrinterName(0), CString("HP LaserJet"));
    EXPECT_EQ(printers.GetPrinterShareName(0), CString("hplj"));
    EXPECT_EQ(printers.GetPrinterLocation(0), CString("Γραφείο"));
    EXPECT_EQ(printers.GetPrinterPortName(1), CString("\\\\server\\zebra"));
    EXPECT_EQ(printers.GetPrinterName(2), CString("Error"));
    EXPECT_EQ(printers.GetPrinterPortName(-1), CString("Error"));
    EXPECT_EQ(printers.GetPrinterIndex(CString("zebra")), 1);
    EXPECT_EQ(printers.GetPrinterIndex(CString("Epson")), -1);

    tv::print::InstallPrinters({}, QString());
    CEnumPrinters none;
    EXPECT_EQ(none.GetPrinterCount(), 0);
    EXPECT_EQ(none.GetPrinterName(0), CString("Error"));
    EXPECT_FALSE(none.GetFormsOfPrinter(0));
    HGLOBAL names = nullptr, mode = nullptr;
    EXPECT_FALSE(tv::print::GetPrinterDeviceDefaults(&names, &mode)) << "no printer at all";
}

TEST_F(PrinterEnumeration, FormsAreReadAndSetOnlyWhenThePrinterKnowsThem)
{
    CEnumPrinters printers;
    ASSERT_TRUE(printers.GetFormsOfPrinter(CString("zebra")));
    EXPECT_EQ(printers.GetPrinterFormsCount(), 1);
    EXPECT_EQ(printers.GetFormName(0), CString("A5"));
    EXPECT_EQ(printers.GetFormName(1), CString("Error"));

    EXPECT_TRUE(printers.SetFormName(CString("HP LaserJet"), CString("letter")));
    EXPECT_FALSE(printers.SetFormName(CString("HP LaserJet"), CString("A5")));
    EXPECT_FALSE(printers.SetFormName(CString("Epson"), CString("A4")));
    HANDLE handle = nullptr;
    ASSERT_TRUE(OpenPrinter(u"Zebra", &handle, nullptr));
    EXPECT_TRUE(printers.EnumerateForms(handle));
    EXPECT_EQ(tv::print::PrinterPropertiesCount(), 1);
    ClosePrinter(handle);
    EXPECT_FALSE(OpenPrinter(u"Epson", &handle, nullptr));
    EXPECT_EQ(handle, nullptr);
}

TEST_F(PrinterEnumeration, SelectingAPrinterReplacesTheApplicationsPrinterOnlyWhenListed)
{
    CEnumPrinters printers;
    HGLOBAL names = nullptr, mode = nullptr;
    ASSERT_TRUE(tv::print::GetPrinterDeviceDefaults(&names, &mode));
    CString driver, device, port;
    ASSERT_TRUE(ReadDevNames(names, &driver, &device, &port));
    EXPECT_EQ(device, CString("HP LaserJet")) << "the default printer until one is selected";

    EXPECT_FALSE(printers.SetNewPrinter(CString("Epson"), CString(), 0));
    EXPECT_EQ(tv::print::ApplicationDevNames(), names) << "an unknown printer changes nothing";

    ASSERT_TRUE(printers.SetNewPrinter(CString("ZEBRA"), CString(), 0));
    ASSERT_TRUE(ReadDevNames(tv::print::ApplicationDevNames(), &driver, &device, &port));
    EXPECT_EQ(driver, CString("winspool"));
    EXPECT_EQ(device, CString("Zebra"));
    EXPECT_EQ(port, CString("\\\\server\\zebra"));
    const auto* devMode = static_cast<const DEVMODE*>(GlobalLock(tv::print::ApplicationDevMode()));
    ASSERT_NE(devMode, nullptr);
    EXPECT_EQ(QString::fromUtf16(devMode->dmFormName), QString("A5"));

    // The device-names block: a header of four offsets, then driver, device and port.
    HGLOBAL ownMode = nullptr, ownNames = nullptr;
    ASSERT_TRUE(printers.SetNewPrinter(ownMode, ownNames, 0));
    const auto* head = static_cast<const DEVNAMES*>(GlobalLock(ownNames));
    EXPECT_EQ(head->wDriverOffset, 4);
    EXPECT_EQ(head->wDeviceOffset, 4 + 9);
    EXPECT_EQ(head->wDefault, 0);

    const struct {
        int orientation;
        bool accepted;
        short result;
    } orientations[] = {{2, true, 2}, {3, false, 2}, {1, true, 1}, {0, false, 1}};
    for (const auto& c : orientations) {
        EXPECT_EQ(printers.SetPrintOrientation(ownMode, c.orientation), c.accepted) << c.orientation;
        EXPECT_EQ(static_cast<const DEVMODE*>(GlobalLock(ownMode))->dmOrientation, c.result);
    }
    HGLOBAL none = nullptr;
    EXPECT_FALSE(printers.SetPrintOrientation(none, 1));
    EXPECT_TRUE(printers.SavePrinterSelection(ownMode, ownNames));
    EXPECT_FALSE(printers.RestorePrinterSelection(ownMode, ownNames));
    GlobalFree(ownMode);
    GlobalFree(ownNames);
}

} // namespace
