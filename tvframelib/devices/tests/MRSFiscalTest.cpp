// Receipt files for the outside fiscal program.
#include "tvframelib/devices/MRSFiscal.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/Path.h"
#include "tests/support/TempDrives.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

TEST(MRSFiscal, ReceiptIsWrittenAsTemporaryFileAndHandedOver)
{
    tv::test::TempDrives drives;
    drives.Write(QStringLiteral("C:\\Pos\\keep.txt"), "x");
    for (const char* folder : {"C:\\Pos", "C:\\Pos\\"}) {
        CMRSFiscal fiscal;
        ASSERT_TRUE(fiscal.Initial(0, 0, CString(folder), 17)) << folder;
        EXPECT_EQ(fiscal.m_strTempName, CString("C:\\Pos\\Receipts\\RCPT17.tmp"));
        EXPECT_TRUE(fiscal.SaleToEcr(1, 5.3, CString("Γάζες αποστειρωμένες"), 2, 0, 0));
        EXPECT_TRUE(fiscal.SaleToEcr(-2, 1.5, CString(""), 1, 0, 1));
        EXPECT_TRUE(fiscal.SaleToDepart(1, 5, CString("ΜΑΣΚΑ"), 3, 0));
        EXPECT_DOUBLE_EQ(fiscal.m_dTotal, 7.3);
        EXPECT_TRUE(fiscal.DiscountPercentage(0, CString("nothing"), 0, 0, 0));
        EXPECT_TRUE(fiscal.DiscountPercentage(10, CString("  ΕΚΠΤΩΣΗ ΜΕΛΟΥΣ  "), 0, 0, 0));
        EXPECT_DOUBLE_EQ(fiscal.m_dTotal, 6.8);
        EXPECT_TRUE(fiscal.DiscountAmount(0.8, CString(), 1, 0, 0));
        EXPECT_EQ(drives.Read(QStringLiteral("C:\\Pos\\Receipts\\RCPT17.txt")), QByteArray("<missing>"));
        EXPECT_TRUE(fiscal.CloseSale(1, 5));
        EXPECT_FALSE(fiscal.IsOpened());
        EXPECT_EQ(drives.Read(QStringLiteral("C:\\Pos\\Receipts\\RCPT17.tmp")), QByteArray("<missing>"));
        const QByteArray expected = "SI|" + ToAnsi(CString("Γ")) + "\xDC\xE6\xE5\xF2 \xE1\xF0o\xF3\xF4\xE5\xE9\xF1\xF9\xEC\xDD\xED\xE5\xF2|1.000|5.30|2\r\n"
                                    "RI| |2.000|1.50|1\r\n"
                                    "SI|MA" + ToAnsi(CString("Σ")) + "KA|1.000|5.00|3\r\n"
                                    "P%|10.00\r\n"
                                    "CM|" + ToAnsi(CString("ΕΚΠΤΩΣΗ ΜΕΛΟΥΣ")) + "\r\n"
                                    "PD|0.80\r\n"
                                    "CR|6.00|1\r\n";
        EXPECT_EQ(drives.Read(QStringLiteral("C:\\Pos\\Receipts\\RCPT17.txt")), expected) << folder;
        // The outside program takes the receipt.
        ASSERT_TRUE(QFile::remove(tv::NativePath(QStringLiteral("C:\\Pos\\Receipts\\RCPT17.txt"))));
    }
}

TEST(MRSFiscal, ReportAndLinesOutsideAReceipt)
{
    tv::test::TempDrives drives;
    drives.Write(QStringLiteral("C:\\Pos\\keep.txt"), "x");
    CMRSFiscal fiscal;
    EXPECT_FALSE(fiscal.SaleToDepart(1, 1, CString("A"), 1, 0));
    EXPECT_FALSE(fiscal.CloseSale(1, 1));
    ASSERT_TRUE(fiscal.Initial(0, 0, CString("C:\\Pos"), 3));
    EXPECT_TRUE(fiscal.ReportXZ(1));
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\Pos\\Receipts\\RCPT3.txt")), QByteArray("Z\r\n"));
    EXPECT_FALSE(fiscal.ReportXZ(0));
    // The fiscal program has not taken receipt 3 yet: a new receipt of that number is refused
    // and the waiting file kept.
    EXPECT_FALSE(fiscal.Initial(0, 0, CString("C:\\Pos"), 3));
    EXPECT_FALSE(fiscal.IsOpened());
    EXPECT_EQ(fiscal.m_nError, CMRSFiscal::ErrorReceiptWaiting);
    EXPECT_TRUE(fiscal.m_strError.Find(CString("RCPT3.txt")) >= 0) << fiscal.m_strError.qt().toStdString();
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\Pos\\Receipts\\RCPT3.txt")), QByteArray("Z\r\n"));
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\Pos\\Receipts\\RCPT3.tmp")), QByteArray("<missing>"));
    // Once it is taken the number is free again; a final file that appears meanwhile makes the
    // hand-over fail and keeps the temporary one.
    ASSERT_TRUE(QFile::remove(tv::NativePath(QStringLiteral("C:\\Pos\\Receipts\\RCPT3.txt"))));
    ASSERT_TRUE(fiscal.Initial(0, 0, CString("C:\\Pos"), 3));
    EXPECT_TRUE(fiscal.m_strError.IsEmpty());
    drives.Write(QStringLiteral("C:\\Pos\\Receipts\\RCPT3.txt"), "appeared meanwhile\r\n");
    EXPECT_FALSE(fiscal.ReportXZ(0));
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\Pos\\Receipts\\RCPT3.tmp")), QByteArray("X\r\n"));
    EXPECT_FALSE(fiscal.Initial(0, 0, CString("C:\\Missing\\Deeper"), 4));
    EXPECT_FALSE(fiscal.IsOpened());
}

TEST(MRSFiscal, DescriptionsNeverSplitOrShiftARecord)
{
    tv::test::TempDrives drives;
    drives.Write(QStringLiteral("C:\\Pos\\keep.txt"), "x");
    CMRSFiscal fiscal;
    ASSERT_TRUE(fiscal.Initial(0, 0, CString("C:\\Pos"), 5));
    EXPECT_TRUE(fiscal.SaleToDepart(1, 2, CString("GAUZE|10CM\r\nX"), 2, 0));
    EXPECT_TRUE(fiscal.SaleToDepart(1, 1, CString("\n|\t"), 1, 0));
    EXPECT_TRUE(fiscal.DiscountAmount(0.5, CString("CARD|MEMBER\nZ"), 1, 0, 0));
    EXPECT_TRUE(fiscal.CloseSale(1, 0));
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\Pos\\Receipts\\RCPT5.txt")), QByteArray("SI|GAUZE/10CM  X|1.000|2.00|2\r\n"
                                                                                      "SI| /|1.000|1.00|1\r\n"
                                                                                      "PD|0.50\r\n"
                                                                                      "CM|CARD/MEMBER Z\r\n"
                                                                                      "CR|2.50|1\r\n"));
}
