/*
 * These tests pin how CIniFile reads an ini file into memory, changes it there and writes it back,
 * mostly by comparing exact bytes. A "key" is a bracketed section and a "value" is a name=text
 * line inside it. ReadFile merges the file into what the object holds, the set and delete calls
 * touch only memory, and WriteFile puts the whole content out again in stored order. Each test
 * works in its own temporary folder. The last test covers a static function that edits a file's
 * text without an object.
 */
#include "tvframelib/core/IniFile.h"

#include "platform/win32/CodePage.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one when bytes are
    // compared.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// No text mode is used, so line ends reach the disk as given. ASSERT needs a function returning
// void, and on failure it leaves only this helper, not the calling test.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString Data(const char* name)
{
    QString folder = qEnvironmentVariable("TV_TEST_DATA");
    // Without the environment variable the data folder is looked for beside the source file, so
    // the path compiled in must still be valid at run time.
    if (folder.isEmpty())
        folder = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/data");
    return folder + QLatin1Char('/') + QLatin1String(name);
}

class IniFileTest : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so the folder starts empty and is removed with it.
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

TEST_F(IniFileTest, ReadModifyWriteIsByteExact)
{
    const QString path = Path("Tarvo.ini");
    // Works on a copy, because WriteFile replaces the file it has read.
    ASSERT_TRUE(QFile::copy(Data("mixed.ini"), path));
    CIniFile ini{CString(path)};
    ASSERT_TRUE(ini.ReadFile());

    EXPECT_EQ(ini.GetValue("DataBase", "Connect", ""), CString("second"));
    // Spaces around names and values belong to them, so a lookup must give them exactly.
    EXPECT_EQ(ini.GetValue("DataBase", " Name ", ""), CString(" Φαρμακείο Αθηνών "));
    // A line starting with a semicolon is an ordinary entry if it holds an equals sign; its name
    // keeps the semicolon.
    EXPECT_EQ(ini.GetValue("DataBase", ";comment", ""), CString("kept as an entry"));
    EXPECT_EQ(ini.GetValue("Users", "[Broken", ""), CString("x"));
    EXPECT_EQ(ini.GetValue("", "Orphan", ""), CString("before any key"));
    EXPECT_EQ(ini.GetValue("DataBase", "Tail", ""), CString("no line end"));
    // The entries before the first bracketed line live under the key "", which counts along with
    // DataBase and Users.
    EXPECT_EQ(ini.GetNumKeys(), 3);

    // The last argument says whether a missing key or value may be created. With 0 this succeeds
    // only because LastUser is already there; MEMORY below needs the 1.
    EXPECT_TRUE(ini.SetValue("Users", "LastUser", "ΝΙΚΟΣ", 0));
    EXPECT_TRUE(ini.SetValueI("MEMORY", "MemoryModel", 1, 1));
    EXPECT_TRUE(ini.DeleteValue("", "Orphan"));
    ini.WriteFile();
    EXPECT_EQ(ReadBytes(path), ReadBytes(Data("mixed-written.ini")));

    // What was written reads back and writes again unchanged.
    CIniFile again{CString(path)};
    ASSERT_TRUE(again.ReadFile());
    again.WriteFile();
    EXPECT_EQ(ReadBytes(path), ReadBytes(Data("mixed-written.ini")));
}

TEST_F(IniFileTest, ConnectionStringKeepsEveryEqualsSign)
{
    WriteBytes(Path("a.ini"), "[DataBase]\r\nConnect=Provider=SQLOLEDB;Data Source=SRV\r\n");
    CIniFile one{CString(Path("a.ini"))};
    ASSERT_TRUE(one.ReadFile());
    // A line is split at its first equals sign only, so the later ones stay in the value.
    EXPECT_EQ(one.GetValue("DataBase", "Connect"), CString("Provider=SQLOLEDB;Data Source=SRV"));
}

TEST_F(IniFileTest, NamesAreCaseSensitiveAndMissingOnesGiveDefaults)
{
    WriteBytes(Path("a.ini"), "[DataBase]\r\nCount=12abc\r\nWord=abc\r\n");
    CIniFile ini{CString(Path("a.ini"))};
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_TRUE(ini.error.IsEmpty());

    EXPECT_EQ(ini.GetValue("DATABASE", "Count", "dflt"), CString("dflt"));
    // The message tells a missing key from a missing value, although both return the default.
    EXPECT_EQ(ini.error, CString("Unable to locate specified key."));
    EXPECT_EQ(ini.GetValue("DataBase", "count", "dflt"), CString("dflt"));
    EXPECT_EQ(ini.error, CString("Unable to locate specified value."));
    // A success does not clear the last error.
    EXPECT_EQ(ini.GetValue("DataBase", "Count"), CString("12abc"));
    EXPECT_EQ(ini.error, CString("Unable to locate specified value."));

    EXPECT_EQ(ini.GetValueI("DataBase", "Missing", 90), 90);
    // The number is read from the leading digits, so "12abc" gives 12. Text without digits gives 0
    // and not the default, which is kept for missing values.
    EXPECT_EQ(ini.GetValueI("DataBase", "Count", 90), 12);
    EXPECT_EQ(ini.GetValueI("DataBase", "Word", 90), 0);
    EXPECT_DOUBLE_EQ(ini.GetValueF("DataBase", "Missing", -1.25), -1.25);

    EXPECT_TRUE(ini.SetValueF("DataBase", "Rate", 2.5));
    // The exponent has three digits, where the usual C library format would write e+00. Files
    // compared byte for byte depend on this form.
    EXPECT_EQ(ini.GetValue("DataBase", "Rate"), CString("2.500000e+000"));
    EXPECT_DOUBLE_EQ(ini.GetValueF("DataBase", "Rate"), 2.5);
    // The C function strtod would accept these three, but here they read as 0. The default 9.0 is
    // not used because the value exists.
    for (const char* notANumber : {"inf", "nan", "0x1A"}) {
        EXPECT_TRUE(ini.SetValue("DataBase", "Rate", notANumber));
        EXPECT_EQ(ini.GetValueF("DataBase", "Rate", 9.0), 0.0) << notANumber;
    }
}

TEST_F(IniFileTest, SetAndDeleteWithoutCreateChangeNothing)
{
    CIniFile ini{CString(Path("new.ini"))};
    EXPECT_FALSE(ini.SetValue("A", "x", "1", 0));
    EXPECT_EQ(ini.GetNumKeys(), 0);
    EXPECT_TRUE(ini.SetValue("A", "x", "1", 1));
    // The key exists by now but the value does not, and that too is refused without permission to
    // create.
    EXPECT_FALSE(ini.SetValue("A", "y", "2", 0));
    EXPECT_EQ(ini.GetNumValues("A"), 1);
    // -1 means there is no such key; an existing key without values gives 0, as shown further
    // down.
    EXPECT_EQ(ini.GetNumValues("B"), -1);
    EXPECT_FALSE(ini.DeleteKey("B"));
    EXPECT_FALSE(ini.DeleteValue("A", "y"));
    EXPECT_FALSE(ini.DeleteValue("B", "x"));

    // A key whose only value was deleted still counts but is not written.
    ASSERT_TRUE(ini.SetValue("B", "z", "3"));
    ASSERT_TRUE(ini.DeleteValue("A", "x"));
    EXPECT_EQ(ini.GetNumKeys(), 2);
    EXPECT_EQ(ini.GetNumValues("A"), 0);
    ini.WriteFile();
    // WriteFile puts a blank line after each key it writes, hence the double line end.
    EXPECT_EQ(ReadBytes(Path("new.ini")), QByteArray("[B]\r\nz=3\r\n\r\n"));

    EXPECT_TRUE(ini.DeleteKey("A"));
    EXPECT_EQ(ini.GetNumKeys(), 1);
    // Reset drops the content but keeps the path, so the object can read its file again from an
    // empty state.
    ini.Reset();
    EXPECT_EQ(ini.GetNumKeys(), 0);
    EXPECT_EQ(ini.GetPath(), CString(Path("new.ini")));
}

TEST_F(IniFileTest, EntriesBehindAnErasedOneAreStillFound)
{
    CIniFile ini{CString(Path("erase.ini"))};
    // Each text is made of its key and name, such as "K2c", so a lookup that lands on a neighbour
    // shows at once.
    for (const char* k : {"K1", "K2", "K3"})
        for (const char* v : {"a", "b", "c", "d"})
            ASSERT_TRUE(ini.SetValue(k, v, CString(k) + v));
    // Deleting from the middle of K2 and then the whole first key moves the entries behind them.
    // Lookups below must not use the places from before.
    ASSERT_TRUE(ini.DeleteValue("K2", "b"));
    ASSERT_TRUE(ini.DeleteKey("K1"));
    EXPECT_EQ(ini.GetValue("K2", "a"), CString("K2a"));
    EXPECT_EQ(ini.GetValue("K2", "c"), CString("K2c"));
    EXPECT_EQ(ini.GetValue("K2", "d"), CString("K2d"));
    EXPECT_EQ(ini.GetValue("K2", "b", "gone"), CString("gone"));
    EXPECT_EQ(ini.GetValue("K3", "d"), CString("K3d"));
    EXPECT_EQ(ini.GetValue("K1", "a", "gone"), CString("gone"));
    // Set after erase changes the right entry and re-adding appends at the end.
    ASSERT_TRUE(ini.SetValue("K2", "d", "new", 0));
    ASSERT_TRUE(ini.SetValue("K2", "b", "back"));
    ASSERT_TRUE(ini.SetValue("K1", "z", "again"));
    ini.WriteFile();
    // K1 was deleted and made anew, so it now comes after K3, just as "b" comes after "d" in K2.
    EXPECT_EQ(ReadBytes(Path("erase.ini")),
              QByteArray("[K2]\r\na=K2a\r\nc=K2c\r\nd=new\r\nb=back\r\n\r\n"
                         "[K3]\r\na=K3a\r\nb=K3b\r\nc=K3c\r\nd=K3d\r\n\r\n[K1]\r\nz=again\r\n\r\n"));
}

TEST_F(IniFileTest, KeyLinesAndMerging)
{
    // Repeated brackets are stripped, so the first key is "Twice". "[Open" has neither a closing
    // bracket nor an equals sign and is dropped, while "[Open=2" is an entry named "[Open". "[]"
    // opens the key "".
    WriteBytes(Path("a.ini"), "[[Twice]]\r\nv=1\r\n[Open\r\n[Open=2\r\n[]\r\nw=3\r\n");
    CIniFile ini{CString(Path("a.ini"))};
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_EQ(ini.GetValue("Twice", "v"), CString("1"));
    EXPECT_EQ(ini.GetValue("Twice", "[Open"), CString("2"));
    EXPECT_EQ(ini.GetValue("", "w"), CString("3"));

    // Reading again merges: values keep their place and take the later text.
    WriteBytes(Path("a.ini"), "[Twice]\r\nnew=4\r\nv=5\r\n");
    // ReadFile does not clear first: "v" takes 5 in its old place, "new" goes to the end of its
    // key, and what the file no longer holds stays in memory and is written again.
    ASSERT_TRUE(ini.ReadFile());
    ini.WriteFile();
    EXPECT_EQ(ReadBytes(Path("a.ini")), QByteArray("[Twice]\r\nv=5\r\n[Open=2\r\nnew=4\r\n\r\n[]\r\nw=3\r\n\r\n"));
}

TEST_F(IniFileTest, TextModeLineEnds)
{
    // A lone CR is text; Ctrl-Z ends the file; the last line needs no line end.
    static const char text[] = "[K]\r\na=x\ry\r\nb=2\x1A" "c=3\r\n";
    // The literal is split after \x1A because the "c" would otherwise count as another hex digit.
    // The length leaves out the closing NUL.
    WriteBytes(Path("a.ini"), QByteArray(text, sizeof text - 1));
    CIniFile ini{CString(Path("a.ini"))};
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_EQ(ini.GetValue("K", "a"), CString("x\ry"));
    EXPECT_EQ(ini.GetValue("K", "b"), CString("2"));
    // Only "a" and "b" count; "c=3" stands behind the Ctrl-Z and is never read.
    EXPECT_EQ(ini.GetNumValues("K"), 2);
}

TEST_F(IniFileTest, LongLinesAreReadWholeAndReported)
{
    const QByteArray longValue(3000, 'L');
    // With "e=" in front this line has 2047 characters, the longest that is not reported. The line
    // before it has 3002 and is the one named in the message, lines being counted from 1.
    const QByteArray exact(2047 - 2, 'E');
    const QByteArray text = "[K]\r\nx=" + longValue + "\r\ne=" + exact + "\r\nafter=1\r\n";
    WriteBytes(Path("a.ini"), text);
    CIniFile ini{CString(Path("a.ini"))};
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_EQ(ini.error, CString("Line 2 of the ini file has 2048 characters or more; it was read whole."));
    EXPECT_EQ(ini.GetValue("K", "x"), CString(longValue.constData()));
    EXPECT_EQ(ini.GetValue("K", "e").GetLength(), 2045);
    EXPECT_EQ(ini.GetValue("K", "after"), CString("1"));
    // Nothing of the file is lost when it is written back.
    ini.WriteFile();
    // The only difference from the input is the blank line that WriteFile puts after the key.
    EXPECT_EQ(ReadBytes(Path("a.ini")), text + "\r\n");
}

TEST_F(IniFileTest, MissingAndUnreadableFiles)
{
    CIniFile ini{CString(Path("absent.ini"))};
    // A missing file returns FALSE with no message, so callers can tell it from one that exists
    // but cannot be opened, which sets the error below.
    EXPECT_FALSE(ini.ReadFile());
    EXPECT_TRUE(ini.error.IsEmpty());

    WriteBytes(Path("locked.ini"), "[K]\r\na=1\r\n");
    QFile::setPermissions(Path("locked.ini"), QFileDevice::Permissions());
    CIniFile locked{CString(Path("locked.ini"))};
    // Some accounts, such as root, can read a file without permissions. Opening it first shows
    // whether the case can be tested at all.
    if (QFile(Path("locked.ini")).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    EXPECT_FALSE(locked.ReadFile());
    EXPECT_EQ(locked.error, CString("Unable to open ini file."));
}

TEST_F(IniFileTest, WriteReplacesAtomicallyAndKeepsPermissions)
{
    WriteBytes(Path("a.ini"), "[Old]\r\nx=1\r\n");
    QFile::setPermissions(Path("a.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    CIniFile ini{CString(Path("a.ini"))};
    ASSERT_TRUE(ini.ReadFile());
    ini.SetValue("Old", "x", "2");
    ini.WriteFile();
    EXPECT_EQ(ReadBytes(Path("a.ini")), QByteArray("[Old]\r\nx=2\r\n\r\n"));
    // The mask takes the owner, group and other bits and leaves out 0x0700, Qt's bits for the
    // current user, which may be reported as well.
    EXPECT_EQ(QFile::permissions(Path("a.ini")) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A folder that cannot be written: the old file stays whole.
    CIniFile nowhere{CString(Path("missing-folder/x.ini"))};
    nowhere.SetValue("K", "v", "1");
    // WriteFile returns nothing, so the missing file is the only sign here; it does not create the
    // folder.
    nowhere.WriteFile();
    EXPECT_FALSE(QFile::exists(Path("missing-folder/x.ini")));
}

TEST_F(IniFileTest, WindowsPathFindsExistingFileWithoutRegardToCase)
{
    QDir(dir.path()).mkpath("Data");
    WriteBytes(Path("Data/Tarvo.ini"), "[DataBase]\r\nServer=SRV\r\n");
    // The variable maps drive Q: to the temporary folder, so a Windows path can be resolved on
    // this system.
    qputenv("TV_DRIVE_Q", QFile::encodeName(dir.path()));
    CIniFile ini{CString("Q:\\DATA\\TARVO.INI")};
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_EQ(ini.GetValue("DataBase", "Server"), CString("SRV"));
    ini.SetValue("DataBase", "Server", "NEW");
    ini.WriteFile();
    // The write must go to the existing mixed-case file and not to a new one spelled in capitals.
    EXPECT_EQ(ReadBytes(Path("Data/Tarvo.ini")), QByteArray("[DataBase]\r\nServer=NEW\r\n\r\n"));
    // The environment belongs to the whole process, so the mapping must not outlast the test.
    qunsetenv("TV_DRIVE_Q");
}

} // namespace

namespace {

// Values set in a file's text: a name given twice takes its last text, and whatever could not
// be read back as given is refused with the text left as it was.
TEST_F(IniFileTest, ValuesSetInTextReadBackOrAreRefused)
{
    const QByteArray before("[K]\r\na=1\r\n");
    QByteArray text = "<untouched>";
    // "a" is replaced in its place, and "b", given twice, is added once with its last text.
    // Brackets are allowed in the value because the line starts with "b=". No blank line is added,
    // unlike WriteFile.
    ASSERT_TRUE(CIniFile::SetValuesInText(before, CString("K"), {{CString("b"), CString("x")}, {CString("a"), CString("2")},
                                                                 {CString("b"), CString("[y]")}},
                                          &text));
    EXPECT_EQ(text, QByteArray("[K]\r\na=2\r\nb=[y]\r\n"));

    struct Case {
        const char* key;
        const char* name;
        QString value;
        const char* why;
    };
    // A lone CR is refused here although ReadFile takes one as text. The name "a=b" would be split
    // at its first equals sign, and "[a" with "b]" would form "[a=b]", which reads as a key line.
    const Case cases[] = {
        {"K", "a", QStringLiteral("1\r\nb=2"), "value \"a\" of key \"K\" holds a line break, Ctrl-Z or NUL"},
        {"K", "a", QStringLiteral("x\ry"), "value \"a\" of key \"K\" holds a line break, Ctrl-Z or NUL"},
        {"K", "a", QStringLiteral("x\x1Ay"), "value \"a\" of key \"K\" holds a line break, Ctrl-Z or NUL"},
        {"K", "a", QStringLiteral("ФАРМ"), "value \"a\" of key \"K\" holds a character that Windows-1253 cannot write"},
        {"K", "a", QStringLiteral("\uFF5C"), "value \"a\" of key \"K\" holds a character that Windows-1253 cannot write"},
        {"K", "a=b", QStringLiteral("1"), "value \"a=b\" of key \"K\": the name holds \"=\""},
        {"K", "[a", QStringLiteral("b]"), "value \"[a\" of key \"K\": the line would read as a key line"},
        {"[K]", "a", QStringLiteral("1"), "key \"[K]\" starts with \"[\" or ends with \"]\""},
        {"K\n", "a", QStringLiteral("1"), "key \"K\n\" holds a line break, Ctrl-Z or NUL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CString why;
        QByteArray result = "<untouched>";
        // On refusal the output must keep its marker, so a caller never gets half-edited text, and
        // the reason names the value and key concerned.
        EXPECT_FALSE(CIniFile::SetValuesInText(before, CString(c.key), {{CString(c.name), CString(c.value)}}, &result, &why));
        EXPECT_EQ(result, QByteArray("<untouched>"));
        EXPECT_EQ(why.qt(), QString::fromUtf8(c.why));
    }
}

} // namespace
