// Receipt files for the outside fiscal program.
#include "tvframelib/devices/MRSFiscal.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/Path.h"
#include "tests/support/TempDrives.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <vector>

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

// The field rule holds for the bytes written: every character that is written as '|' or as a
// control byte (its own byte or its best fit) stays inside its field. The receipt is read back
// as the outside program reads it, decoded from Windows-1253 by iconv.
TEST(MRSFiscal, NoCharacterOfADescriptionSplitsARecordOnceEncoded)
{
    std::vector<char16_t> chars = {u'|', 0xFF5C, 0x2223, 0x01C0, 0x00A6, 0x2028, 0x2029, 0x0085, 0x0000, 0x001A};
    for (char32_t c = 1; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const unsigned char b = tv::EncodeChar(tv::CodePage::Ansi, static_cast<char16_t>(c));
        if (b == '|' || b < 0x20 || b == 0x7F)
            chars.push_back(static_cast<char16_t>(c));
    }

    tv::test::TempDrives drives;
    drives.Write(QStringLiteral("C:\\Pos\\keep.txt"), "x");
    CMRSFiscal fiscal;
    ASSERT_TRUE(fiscal.Initial(0, 0, CString("C:\\Pos"), 9));
    for (char16_t c : chars) {
        const QString text = QStringLiteral("A") + QChar(c) + QStringLiteral("B");
        ASSERT_TRUE(fiscal.SaleToDepart(1, 1, CString(text), 1, 0));
        ASSERT_TRUE(fiscal.DiscountAmount(0.01, CString(text), 1, 0, 0));
    }
    ASSERT_TRUE(fiscal.CloseSale(1, 0));

    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1253"), QStringLiteral("-t"),
                                          QStringLiteral("UTF-8"),
                                          tv::NativePath(QStringLiteral("C:\\Pos\\Receipts\\RCPT9.txt"))});
    ASSERT_TRUE(iconv.waitForFinished(10000));
    ASSERT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().toStdString();
    QStringList lines = QString::fromUtf8(iconv.readAllStandardOutput()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(chars.size() * 3 + 1));
    for (size_t i = 0; i < chars.size(); ++i) {
        SCOPED_TRACE(QStringLiteral("U+%1").arg(static_cast<int>(chars[i]), 4, 16, QLatin1Char('0')).toStdString());
        const QStringList sale = lines[static_cast<qsizetype>(i * 3)].split(u'|');
        ASSERT_EQ(sale.size(), 5) << lines[static_cast<qsizetype>(i * 3)].toStdString();
        EXPECT_EQ(sale[0], QStringLiteral("SI"));
        EXPECT_EQ(sale[2], QStringLiteral("1.000"));
        const QString comment = lines[static_cast<qsizetype>(i * 3 + 2)];
        EXPECT_EQ(comment.split(u'|').size(), 2) << comment.toStdString();
        for (const QString& field : {sale[1], comment.mid(3)}) {
            ASSERT_EQ(field.size(), 3) << field.toStdString();
            EXPECT_GE(field[1].unicode(), 0x20);
            EXPECT_NE(field[1].unicode(), 0x7F);
        }
    }
    EXPECT_EQ(lines[3], QStringLiteral("SI|A/B|1.000|1.00|1")) << "U+FF5C, written as '|', is written as '/'";
    EXPECT_EQ(lines.last(), QStringLiteral("CR|%1|1").arg(chars.size() * 0.99, 0, 'f', 2));
}
