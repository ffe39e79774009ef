/*
 * Exercises CStdioFile_UTF8 by comparing what it reads and writes with the raw bytes on disk. The
 * fixture gives each test a fresh temporary folder, and its helpers go through QFile, so the
 * expected bytes never pass through the class being tested. The tests cover the three-byte mark EF
 * BB BF, line ends in text and binary mode, both forms of ReadString, and failures thrown as
 * CFileException pointers.
 */
#include "tvframelib/core/StdioFileUTF8.h"

#include "platform/mfc/FileException.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Utf8FileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    CString Path(const char* name) const { return CString(dir.filePath(QLatin1String(name))); }
    // A file that cannot be opened yields "<missing>", so it cannot be mistaken for an empty file
    // in a comparison.
    QByteArray Bytes(const char* name) const
    {
        QFile f(dir.filePath(QLatin1String(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void WriteBytes(const char* name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(Utf8FileTest, WritesTheMarkAndReadsTheLinesBack)
{
    for (const UINT type : {UINT(CFile::typeBinary), UINT(CFile::typeText)}) {
        SCOPED_TRACE(type);
        {
            // The inner block destroys the writer, and so closes the file, before its bytes are
            // read. Both passes use the same name, and modeCreate empties what the first one left.
            CStdioFile_UTF8 out(Path("a.txt"), CFile::modeCreate | CFile::modeWrite | type);
            out.WriteBOM();
            out.WriteString("Παραγγελία 1\n");
            out.WriteString(CString("Φάρμακο €\n"));
            out.WriteString("last");
        }
        // Text mode turns each "\n" into "\r\n" on disk, and ReadString hands the line back with
        // neither character.
        const QByteArray lineEnd = type == CFile::typeText ? "\r\n" : "\n";
        EXPECT_EQ(Bytes("a.txt"), "\xEF\xBB\xBF" + QByteArray("Παραγγελία 1") + lineEnd + "Φάρμακο €" + lineEnd + "last");

        CStdioFile_UTF8 in(Path("a.txt"), CFile::modeRead | type);
        EXPECT_TRUE(in.ReadBOM());
        CString line;
        EXPECT_TRUE(in.ReadString(line));
        EXPECT_EQ(line, CString("Παραγγελία 1"));
        EXPECT_TRUE(in.ReadString(line));
        EXPECT_EQ(line, CString("Φάρμακο €"));
        // The last line has no line feed and still counts as a line. Only the call after it
        // returns FALSE, and that call also empties the string.
        EXPECT_TRUE(in.ReadString(line));
        EXPECT_EQ(line, CString("last"));
        EXPECT_FALSE(in.ReadString(line));
        EXPECT_TRUE(line.IsEmpty());
    }
}

TEST_F(Utf8FileTest, MarkNotTakenByReadBomStaysInTheLine)
{
    WriteBytes("marked.txt", "\xEF\xBB\xBFPLU\n\xEF\xBB\xBF");
    CStdioFile_UTF8 in(Path("marked.txt"), CFile::modeRead | CFile::typeBinary);
    CString line;
    EXPECT_TRUE(in.ReadString(line));
    EXPECT_EQ(line, CString(u"\xFEFFPLU"));
    EXPECT_TRUE(in.ReadString(line));
    EXPECT_EQ(line, CString(u"\xFEFF"));
}

TEST_F(Utf8FileTest, FilesWithoutTheMarkAndLongLines)
{
    const QByteArray longLine(300, 'x');
    WriteBytes("plain.txt", "first\n\n" + longLine + "\nab");
    CStdioFile_UTF8 in(Path("plain.txt"), CFile::modeRead | CFile::typeBinary);
    // A failed ReadBOM must not use up any bytes, otherwise the next line would not be the whole
    // of "first".
    EXPECT_FALSE(in.ReadBOM());
    CString line;
    EXPECT_TRUE(in.ReadString(line));
    EXPECT_EQ(line, CString("first"));
    EXPECT_TRUE(in.ReadString(line));  // an empty line
    EXPECT_TRUE(line.IsEmpty());
    EXPECT_TRUE(in.ReadString(line));
    EXPECT_EQ(line.GetLength(), 300);

    // The buffer form keeps the line feed and stops at size - 1 bytes.
    char buffer[2];
    // Size 2 leaves room for one byte and the terminator, so the line "ab" arrives as "a" here and
    // "b" in the next call.
    EXPECT_EQ(in.ReadString(buffer, 2), buffer);
    EXPECT_STREQ(buffer, "a");
    char rest[16];
    EXPECT_STREQ(in.ReadString(rest, sizeof rest), "b");
    EXPECT_EQ(in.ReadString(rest, sizeof rest), nullptr);
    EXPECT_FALSE(in.ReadString(line));

    // Shorter than the mark: FALSE and the position stays at the start.
    WriteBytes("short.txt", "\xEF\xBB");
    CStdioFile_UTF8 tiny(Path("short.txt"), CFile::modeRead | CFile::typeBinary);
    EXPECT_FALSE(tiny.ReadBOM());
    EXPECT_EQ(tiny.GetPosition(), 0u);
    char two[8];
    EXPECT_STREQ(tiny.ReadString(two, sizeof two), "\xEF\xBB");
}

TEST_F(Utf8FileTest, WriteBomGoesToTheStartOfAnExistingFile)
{
    WriteBytes("b.txt", "123456\n");
    CStdioFile_UTF8 f(Path("b.txt"), CFile::modeReadWrite | CFile::modeNoTruncate | CFile::typeBinary);
    // Starting from the end shows that WriteBOM moves to the start by itself. It overwrites and
    // does not insert: of the seven bytes "123456\n" the mark replaces "123", and the length stays
    // seven.
    f.Seek(0, CFile::end);
    f.WriteBOM();
    f.Close();
    // The literal is split because "4" is a hex digit and would otherwise be taken into the \xBF
    // escape.
    EXPECT_EQ(Bytes("b.txt"), QByteArray("\xEF\xBB\xBF" "456\n"));
}

TEST_F(Utf8FileTest, FailuresThrowFileExceptions)
{
    WriteBytes("ro.txt", "x");
    CStdioFile_UTF8 readOnly(Path("ro.txt"), CFile::modeRead | CFile::typeBinary);
    try {
        readOnly.WriteString("more");
        ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
        // MFC exceptions are thrown by pointer, so the handler has to release them with Delete.
        e->Delete();
    }
    try {
        CStdioFile_UTF8 missing(Path("missing/x.txt"), CFile::modeRead);
        ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::badPath);
        e->Delete();
    }
}

} // namespace
