// The facade's file, text and connection-string utilities, and the root connection's names.
#include "platform/win32/Path.h"
#include "tvframelib/data/DataIds.h"
#include "tvframelib/data/DataUi.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/data/RootConnection.h"
#include "tvframelib/data/TVSession.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

namespace {

// Returns the marker <missing> for a file that can't be opened, so a comparison can tell an absent
// file from an empty one. The file is read without text translation, so carriage returns reach the
// tests as stored.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed ASSERT leaves only this helper, not the test that called it, and gtest allows it only
// in functions that return void. The destructor of f closes the file, so the bytes are on disk
// before the caller goes on.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(GenDataFiles, CopyInTextModeAppendAndMissingSource)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src.txt"));
    // The test never writes this name itself. The copy is asked for as out.txt and read back as
    // OUT.TXT, so on a case-sensitive file system the checks hold only if FCopy puts the file name
    // in upper case.
    const QString dst = dir.filePath(QStringLiteral("OUT.TXT"));
    // The literal is split after \x1A because the a and f of "after" are hex digits and would be
    // taken into the escape. The bytes cover the three text-mode cases: a CR LF pair that must not
    // be doubled, a lone LF that becomes CR LF, and 0x1A, which ends the text so that "after" is
    // not copied.
    Write(src, QByteArray("a\r\nb\nc\x1A" "after"));
    CGenData data;
    ASSERT_TRUE(data.FCopy(CString(dir.filePath(QStringLiteral("out.txt"))), CString(src), FALSE));
    EXPECT_EQ(QByteArray("a\r\nb\r\nc"), ReadAll(dst));
    // TRUE appends: the second copy starts right behind the final c, with no line break or 0x1A
    // between the two.
    ASSERT_TRUE(data.FCopy(CString(dst), CString(src), TRUE));
    EXPECT_EQ(QByteArray("a\r\nb\r\nca\r\nb\r\nc"), ReadAll(dst));
    // a missing source leaves the destination as it was
    EXPECT_FALSE(data.FCopy(CString(dst), CString(dir.filePath(QStringLiteral("none.txt"))), FALSE));
    EXPECT_EQ(QByteArray("a\r\nb\r\nca\r\nb\r\nc"), ReadAll(dst));
}

TEST(GenDataFiles, DeleteByPatternAndExistence)
{
    QTemporaryDir dir;
    Write(dir.filePath(QStringLiteral("a.tmp")), "1");
    Write(dir.filePath(QStringLiteral("b.tmp")), "2");
    Write(dir.filePath(QStringLiteral("keep.txt")), "3");
    CGenData data;
    EXPECT_TRUE(data.IsExistFile(CString(dir.filePath(QStringLiteral("a.tmp"))), TRUE));
    EXPECT_TRUE(data.FDelete(CString(dir.path() + QStringLiteral("/*.tmp"))));
    EXPECT_FALSE(data.IsExistFile(CString(dir.filePath(QStringLiteral("a.tmp"))), TRUE));
    EXPECT_TRUE(data.IsExistFile(CString(dir.filePath(QStringLiteral("keep.txt"))), FALSE));
    // A pattern that matches nothing counts as success.
    EXPECT_TRUE(data.FDelete(CString(dir.path() + QStringLiteral("/*.none"))));
    // A folder whose name fits the pattern makes FDelete return FALSE, and the next check shows
    // that the folder is still there. That check also passes a name ending in a backslash.
    QDir(dir.path()).mkdir(QStringLiteral("sub.tmp"));
    EXPECT_FALSE(data.FDelete(CString(dir.path() + QStringLiteral("/*.tmp"))));
    EXPECT_TRUE(data.IsExistFolder(CString(dir.path() + QStringLiteral("/sub.tmp\\"))));
    // TRUE from IsExistFolder does not prove a directory: the path of a plain file and a bare
    // drive give TRUE as well, while an empty name gives FALSE.
    EXPECT_TRUE(data.IsExistFolder(CString(dir.filePath(QStringLiteral("keep.txt")))));
    EXPECT_TRUE(data.IsExistFolder(CString("Q:")));
    EXPECT_FALSE(data.IsExistFolder(CString("")));
}

TEST(GenDataFiles, TempFileCreatesItsFileExclusivelyInAPrivateFolder)
{
    QTemporaryDir dir;
    // TMP belongs to the whole process, so the old value is put back straight after the calls,
    // before a failing ASSERT can leave the test.
    const QByteArray oldTmp = qgetenv("TMP");
    qputenv("TMP", dir.path().toUtf8());
    CGenData data;
    // Each call a new, empty file of the user alone, in one folder that only the user enters.
    const QString first = data.TempFile().qt();
    const QString second = data.TempFile().qt();
    qputenv("TMP", oldTmp);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_NE(first, second);
    // Cutting off the temporary path and one separator leaves folder\file. The folder is TV- plus
    // six characters, nine in all, and the file is TV plus six, eight in all.
    const QStringList parts = first.mid(dir.path().size() + 1).split(u'\\');
    ASSERT_EQ(2, parts.size()) << first.toStdString();
    EXPECT_TRUE(parts[0].startsWith(QStringLiteral("TV-")) && parts[0].size() == 9) << first.toStdString();
    EXPECT_TRUE(parts[1].startsWith(QStringLiteral("TV")) && parts[1].size() == 8) << first.toStdString();
    EXPECT_TRUE(second.startsWith(dir.path() + u'\\' + parts[0] + u'\\')) << second.toStdString();
    const QFileInfo folder(dir.filePath(parts[0]));
    EXPECT_TRUE(folder.isDir() && !folder.isSymLink());
    // Qt reports the rights of the current user beside those of the owner, so both sets appear for
    // a folder the user owns. Comparing for equality also proves that no group or other bit is
    // set.
    EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser | QFileDevice::ExeUser,
              folder.permissions());
    // The returned name separates its parts with backslashes, so the path is put together again
    // with a slash for Qt; further down NativePath does this job.
    const QFileInfo file(folder.filePath() + u'/' + parts[1]);
    EXPECT_TRUE(file.isFile());
    EXPECT_EQ(0, file.size());
    EXPECT_EQ(QFileDevice::Permissions(), file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));

    // A folder that was taken away or made reachable by others is replaced by a new one.
    ASSERT_TRUE(QFile::setPermissions(folder.filePath(), folder.permissions() | QFileDevice::ExeOther));
    // The base folder is the same as before, so the changed permissions are the only reason for a
    // different folder name.
    qputenv("TMP", dir.path().toUtf8());
    const QString third = data.TempFile().qt();
    qputenv("TMP", oldTmp);
    EXPECT_FALSE(third.startsWith(dir.path() + u'\\' + parts[0] + u'\\')) << third.toStdString();
    EXPECT_TRUE(QFile::exists(tv::NativePath(third)));
}

TEST(GenDataText, SplitFieldNamesAndTaxNumbers)
{
    CGenData data;
    // A separator ends an item, and text after the last one counts only if there is some: "a;;b;"
    // gives a, an empty item and b, but no fourth. In "a::b" just one character is skipped after
    // the match, so the second colon stays with b.
    struct Split {
        const char* text;
        const char* sep;
        QStringList items;
    } splits[] = {
        {"a;;b;", ";", {"a", "", "b"}},
        {";a", ";", {"", "a"}},
        {"", ";", {}},
        {"a::b", "::", {"a", ":b"}},
    };
    for (const Split& s : splits) {
        CStringList list;
        data.GetKoma(CString(s.text), list, CString(s.sep));
        QStringList got;
        for (POSITION pos = list.GetHeadPosition(); pos;)
            got << list.GetNext(pos).qt();
        EXPECT_EQ(s.items, got) << s.text;
    }
    EXPECT_EQ(CString("CODE"), data.ExtractFieldName(CString(" T.CODE ")));
    // With several dots the part between the first and the second is taken, so A.B.C gives B.
    // Outer blanks are dropped, brackets are kept.
    EXPECT_EQ(CString("B"), data.ExtractFieldName(CString("A.B.C")));
    EXPECT_EQ(CString("[MY FIELD]"), data.ExtractFieldName(CString("T.[MY FIELD]")));
    EXPECT_EQ(CString("CODE"), data.ExtractFieldName(CString("CODE")));
    EXPECT_EQ(CString(""), data.ExtractFieldName(CString("  ")));
    // Nine-digit numbers follow the Greek check-digit rule: the first eight digits are weighted
    // 256, 128 down to 2, and the sum modulo 11, then modulo 10, must equal the ninth. 123456783
    // sums to 1004, which leaves 3. 100000090 sums to 274, which leaves 10 and so 0, the case that
    // needs the second modulo.
    const struct {
        const char* afm;
        BOOL valid;
    } afms[] = {{"123456783", TRUE}, {"123456784", FALSE}, {"100000090", TRUE}, {"12345678", FALSE},
                {"12345678A", FALSE}, {"X1234567890", TRUE}, {"1234567890", FALSE}};
    for (const auto& a : afms)
        EXPECT_EQ(a.valid, data.CheckAFM(CString(a.afm))) << a.afm;
}

TEST(GenDataText, ConnectionStringKeys)
{
    CGenData data;
    const CString cs("Provider=SQLOLEDB;Initial Catalog=Firm01;User ID=TARVO;Password=1234567;Data Source=SRV");
    // The key is found whatever its letter case; a key that is absent gives an empty text, as PORT
    // does below.
    EXPECT_EQ(CString("Firm01"), data.ExtractValue(cs, CString("initial catalog")));
    EXPECT_EQ(CString("SRV"), data.GetServerName(cs));
    EXPECT_EQ(CString("TARVO"), data.GetUserID(cs));
    EXPECT_EQ(CString("1234567"), data.GetPassword(cs));
    EXPECT_EQ(CString("Firm01"), data.GetDatabaseName(cs));
    // Without an Initial Catalog the name comes from Default Collection.
    EXPECT_EQ(CString("X"), data.GetDatabaseName(CString("Provider=P;Default Collection=X;")));
    EXPECT_EQ(CString(""), data.ExtractValue(cs, CString("PORT")));
    // no connection: empty names, empty provider errors
    EXPECT_EQ(CString(""), data.GetServerName());
    EXPECT_EQ(CString(""), data.GetDatabaseName());
    EXPECT_EQ(CString(""), data.GetProviderError());
    EXPECT_FALSE(data.ADOXIsExistTable(CString("STO_ETA")));
}

TEST(RootConnection, NamesOpeningAndSharedConnections)
{
    // The value after "Data Source=" is returned up to the next semicolon or the end. This key
    // must match in letter case, unlike in ExtractValue; without a match the whole string comes
    // back, with the password value shown as ***.
    const struct {
        const char* cs;
        const char* server;
    } cases[] = {{"Provider=SQLOLEDB;Data Source=SRV1;Initial Catalog=ROOT", "SRV1"},
                 {"Provider=SQLOLEDB;Data Source=SRV1", "SRV1"},
                 {"Provider=SQLOLEDB;DATA SOURCE=SRV1", "Provider=SQLOLEDB;DATA SOURCE=SRV1"},
                 {"Provider=SQLOLEDB;User ID=sa;Password=1234567;Initial Catalog=X", "Provider=SQLOLEDB;User ID=sa;Password=***;Initial Catalog=X"},
                 {"", ""}};
    for (const auto& c : cases) {
        CCmRootConnection root{_ConnectionPtr(), CString(c.cs)};
        EXPECT_EQ(CString(c.server), root.GetRootSRVName()) << c.cs;
    }
    tv::data::SetMessageBoxHook(nullptr);
    // The counts below are absolute, so boxes recorded earlier have to go first.
    tv::data::ClearRecordedBoxes();
    // Braces are needed: with parentheses this line would declare a function. An empty connection
    // string fails quietly, with no box and no connection object.
    CCmRootConnection empty{_ConnectionPtr(), CString()};
    EXPECT_FALSE(empty.OpenRootConnection());
    EXPECT_FALSE(empty.m_pConnection);
    EXPECT_EQ(0, tv::data::RecordedBoxCount());

    QTemporaryDir dir;
    // The folder exists but holds no database of this name, so here the open itself fails and
    // reports it in exactly one error box.
    const QString cs = QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1;Initial Catalog=missing_root").arg(dir.path());
    CCmRootConnection broken{_ConnectionPtr(), CString(cs)};
    EXPECT_FALSE(broken.OpenRootConnection());
    EXPECT_EQ(1, tv::data::RecordedBoxCount());
    EXPECT_EQ(MB_OK | MB_ICONERROR, tv::data::LastRecordedBoxStyle());
    EXPECT_FALSE(tv::data::LastRecordedBoxText().qt().contains(QStringLiteral("1234567")));
}

} // namespace
