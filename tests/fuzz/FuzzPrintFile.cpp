// Print files: the input's parts (between NUL bytes) are the print file, its companion file
// and a text to search for; the leading byte chooses the OEM conversion and whether pages are
// added while the file grows (the file written in two halves). Every page is read, the text
// searched from page 1 and the companion lines of the first lines looked up. The page count
// stays within 1..kMaxPages, every page that the index holds can be read, and a shown line
// read without the OEM conversion holds no form feed and no control sequence of the printer.
#include "tests/fuzz/FuzzTargets.h"

#include "tvframelib/print/PrintFileReader.h"
#include "tvframelib/print/tests/PrintTestSupport.h"

#include <algorithm>

namespace tv::fuzz {

namespace {

constexpr int kPagesRead = 64;

const char* const kFile = "C:\\Print\\report.txt";
const char* const kCompanion = "C:\\Print\\report.XNF";

void CheckShownLine(const CString& line, int page)
{
    for (const char* sequence : {tv::test::kSetup, tv::test::kReset, tv::test::kCompressedOn, tv::test::kCompressedOff, "\f"})
        FuzzCheck(line.Find(FromAnsi(QByteArray(sequence))) < 0, "printfile",
                  QStringLiteral("page %1 shows a control sequence: %2").arg(page).arg(QString(line).toUtf8().toHex(' ')));
}

} // namespace

void FuzzPrintFile(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t mode = TakeMode(data, size);
    const std::vector<QByteArray> parts = SplitParts(data, size, 3);
    tv::test::UseFixturePrinter();
    CPrintFileReader reader;
    reader.m_strFileName = CString(kFile);
    reader.m_strXnfFileName = CString(kCompanion);
    reader.m_strPrinterCode = "EPSON";
    reader.m_bOEM = (mode & 1) ? TRUE : FALSE;
    reader.m_nOpenRetryMs = 0;
    const bool growing = mode & 2;
    const QByteArray& file = parts[0];
    if (!WriteDriveFile(QString::fromLatin1(kFile), growing ? file.left(file.size() / 2) : file) ||
        !WriteDriveFile(QString::fromLatin1(kCompanion), parts[1]))
        return;
    reader.InitRead();
    if (growing) {
        WriteDriveFile(QString::fromLatin1(kFile), file);
        reader.CheckFileEnd();
    }
    const int pages = reader.GetPageCount();
    FuzzCheck(pages >= 1 && pages <= CPrintFileReader::kMaxPages, "printfile", QStringLiteral("%1 pages").arg(pages));
    for (int n = 1; n <= std::min(pages, kPagesRead); ++n) {
        std::vector<CString> lines;
        const bool readable = reader.ReadPage(n, lines);
        // A page past the file's end (only the first page of an empty file) cannot be read.
        FuzzCheck(readable || (n == 1 && file.isEmpty()), "printfile", QStringLiteral("page %1 of %2 cannot be read").arg(n).arg(pages));
        if (!reader.m_bOEM)
            for (const CString& line : lines)
                CheckShownLine(line, n);
    }
    int page = 0;
    int line = 0;
    CString text = FromAnsi(parts[2]);
    text.MakeUpper();
    const int found = reader.FindInPages(1, text, page, line);
    FuzzCheck(found >= -1 && found <= 1, "printfile", QStringLiteral("the search answered %1").arg(found));
    if (found == 1)
        FuzzCheck(page >= 1 && page <= pages, "printfile", QStringLiteral("the search found page %1 of %2").arg(page).arg(pages));
    for (int n = 0; n < 4; ++n)
        reader.GetXtraInfo(1 + n / 2, n);
    CTVSession::m_saPrtSetup.RemoveAll();
    CleanDrive();
}

} // namespace tv::fuzz
