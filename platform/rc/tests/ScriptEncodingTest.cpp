// Script encodings: UTF-8 with or without a mark, UTF-16 with a mark, Windows code pages named
// by #pragma code_page; a script or header not valid in its encoding is refused, never read as
// replacement characters.
#include "platform/rc/Resources.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

QByteArray utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

QByteArray utf8(const char* text)
{
    return QByteArray(text);
}

struct Case {
    const char* what;
    QByteArray script;                       // bad.rc
    QByteArray header;                       // strings.h, when not empty
    std::map<UINT, QString> strings;         // read back, when the script is good
    const char* error = nullptr;             // or the error
};

// Compiles the case's script as bad.rc (beside its header as strings.h) and checks its strings
// or its error.
void ExpectCase(const Case& c)
{
    QTemporaryDir dir;
    const auto write = [&dir](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("bad.rc", c.script);
    if (!c.header.isEmpty())
        write("strings.h", c.header);
    QString error;
    const auto module = tv::rc::ParseScript(dir.filePath(QStringLiteral("bad.rc")), {}, &error);
    if (c.error) {
        EXPECT_FALSE(module) << c.what;
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.what;
        return;
    }
    ASSERT_TRUE(module) << c.what << ": " << error.toStdString();
    EXPECT_EQ(module->strings, c.strings) << c.what;
}

TEST(ScriptEncoding, ScriptsAreReadInTheirEncodingAndBadBytesAreRefused)
{
    const QString greek = QStringLiteral("Καλημέρα");
    const QByteArray greek1253("\xCA\xE1\xEB\xE7\xEC\xDD\xF1\xE1");
    const QByteArray table = "STRINGTABLE\nBEGIN\n";
    const QString utf16Script = QStringLiteral("STRINGTABLE\r\nBEGIN\r\n  1 \"Καλημέρα\"\r\n  2 \"𝄞\"\r\nEND\r\n");
    const Case cases[] = {
        {"code page 1253", "#pragma code_page(1253)\n" + table + "  1 \"" + greek1253 + "\"\nEND\n", {}, {{1, greek}}},
        {"the pragma holds for what follows it; DEFAULT is UTF-8 again",
         "#pragma code_page( 1253 )\n" + table + "  1 \"" + greek1253 + "\"\n#pragma code_page(1252)\n  2 \"\x8Cuvre \x80\"\n"
             "#pragma code_page(DEFAULT)\n  3 \"Ωραία\"\nEND\n",
         {},
         {{1, greek}, {2, QStringLiteral("Œuvre €")}, {3, QStringLiteral("Ωραία")}}},
        {"a pragma in a skipped branch does not count, nor do its bytes",
         "#pragma code_page(1253)\n#ifdef ENGLISH\n#pragma code_page(1252)\n" + table + "  2 \"\x81\"\nEND\n#endif\n" + table
             + "  1 \"\xC1\"\nEND\n",
         {},
         {{1, QStringLiteral("Α")}}},
        {"UTF-8", utf8("STRINGTABLE\nBEGIN\n  1 \"Καλημέρα\"\nEND\n"), {}, {{1, greek}}},
        {"UTF-8 with a mark, which a pragma does not override",
         utf8("\xEF\xBB\xBF#pragma code_page(1253)\nSTRINGTABLE\nBEGIN\n  1 \"Καλημέρα\"\nEND\n"), {}, {{1, greek}}},
        {"UTF-16LE", utf16(utf16Script, false), {}, {{1, greek}, {2, QStringLiteral("𝄞")}}},
        {"UTF-16BE", utf16(utf16Script, true), {}, {{1, greek}, {2, QStringLiteral("𝄞")}}},
        {"a 1253 header included by a UTF-16 script after the pragma",
         utf16(QStringLiteral("#pragma code_page(1253)\r\n#include \"strings.h\"\r\n"), false),
         table + "  1 \"" + greek1253 + "\"\nEND\n",
         {{1, greek}}},
        {"a UTF-8 header with a mark included by a 1253 script",
         "#pragma code_page(1253)\n#include \"strings.h\"\n" + table + "  2 \"" + greek1253 + "\"\nEND\n",
         utf8("\xEF\xBB\xBFSTRINGTABLE\nBEGIN\n  1 \"Καλημέρα\"\nEND\n"),
         {{1, greek}, {2, greek}}},
        {"1253 bytes without the pragma", table + "  1 \"" + greek1253 + "\"\nEND\n", {}, {},
         "bad.rc(3): byte 0xCA (column 6) is not valid in UTF-8; a script in a Windows code page names it with "
         "#pragma code_page(N)"},
        {"a byte 1253 leaves undefined", "#pragma code_page(1253)\n" + table + "  1 \"\xC1\xAA\"\nEND\n", {}, {},
         "bad.rc(4): byte 0xAA (column 7) is not valid in code page 1253"},
        {"a header not valid in its encoding", "#include \"strings.h\"\n", table + "  1 \"" + greek1253 + "\"\nEND\n", {},
         "strings.h(3): byte 0xCA (column 6) is not valid in UTF-8; a script in a Windows code page names it with "
         "#pragma code_page(N)"},
        {"an overlong UTF-8 sequence after a mark", "\xEF\xBB\xBF" + table + "  1 \"\xC0\xAF\"\nEND\n", {}, {},
         "bad.rc(3): byte 0xC0 (column 6) is not valid in UTF-8"},
        {"UTF-16 of an odd length", utf16(QStringLiteral("STRINGTABLE\nBEGIN\n"), false) + "E", {}, {},
         "bad.rc(3): UTF-16LE text ends in half a character"},
        {"UTF-16 with a lone surrogate", utf16(QStringLiteral("STRINGTABLE\nBEGIN\n  1 \"") + QChar(0xD834) + QStringLiteral("\"\nEND\n"), true),
         {}, {}, "bad.rc(3): not valid UTF-16BE: a surrogate without its pair (U+D834)"},
        {"UTF-16 without a mark", utf16(QStringLiteral("STRINGTABLE\n"), false).mid(2), {}, {},
         "bad.rc(1): a NUL byte (column 2) in UTF-8 text; a UTF-16 script needs a byte-order mark"},
        {"UTF-16 carrying U+0000 in a string",
         utf16(QStringLiteral("STRINGTABLE\r\nBEGIN\r\n  1 \"a") + QChar(0) + QStringLiteral("b\"\r\nEND\r\n"), false), {}, {},
         "bad.rc(3): a NUL character (U+0000, column 7) in UTF-16LE text"},
        {"UTF-32LE with its mark", QByteArray("\xFF\xFE\0\0S\0\0\0T\0\0\0", 12), {}, {},
         "bad.rc(1): UTF-32LE text is not read; save the script as UTF-8 or UTF-16"},
        {"UTF-32BE with its mark", QByteArray("\0\0\xFE\xFF\0\0\0S", 8), {}, {},
         "bad.rc(1): UTF-32BE text is not read; save the script as UTF-8 or UTF-16"},
        {"an unknown code page", "#pragma code_page(1251)\n" + table + "END\n", {}, {},
         "bad.rc(1): unknown code page \"1251\" in #pragma code_page (the code pages read are 65001 (UTF-8), 1253, "
         "1252 and 737)"},
        {"a pragma of another form", "#pragma code_page 1253\n", {}, {},
         "bad.rc(1): expected #pragma code_page(N) or code_page(DEFAULT) but found \"#pragma code_page 1253\""},
    };
    for (const Case& c : cases)
        ExpectCase(c);
}

// The escapes of the Windows resource compiler's documentation: its own examples, read as
// its STRINGTABLE and string pages give them, and narrow escapes in the code page in force.
TEST(ScriptEncoding, OctalAndHexadecimalEscapesAreReadAsTheResourceCompilerDocumentsThem)
{
    const QByteArray table = "STRINGTABLE\nBEGIN\n";
    const Case cases[] = {
        {"\\012 is a line break", table + "  1 \"Line one\\012Line two\"\nEND\n", {}, {{1, QStringLiteral("Line one\nLine two")}}},
        {"\\x41 is A, and two digits at most in a narrow string", table + "  1 \"\\x41\"\n  2 \"\\x41BC\"\n  3 \"\\1012\"\nEND\n", {},
         {{1, QStringLiteral("A")}, {2, QStringLiteral("ABC")}, {3, QStringLiteral("A2")}}},
        {"a narrow escape is a byte of code page 1252", "#pragma code_page(1252)\n" + table + "  1 \"5\\xBC-Inch\"\nEND\n", {},
         {{1, QStringLiteral("5¼-Inch")}}},
        {"and of code page 1253, in octal too", "#pragma code_page(1253)\n" + table + "  1 \"\\301\\xe2\"\nEND\n", {},
         {{1, QStringLiteral("Αβ")}}},
        {"a run of escaped bytes is one UTF-8 sequence", table + "  1 \"\\xCE\\xB1-\\316\\262\"\nEND\n", {},
         {{1, QStringLiteral("α-β")}}},
        {"L strings take four hexadecimal digits", table + "  1 L\"5\\x00BC-Inch\"\n  2 L\"\\x5e2e\\x52a9\"\n  3 L\"\\x41\\101\"\nEND\n", {},
         {{1, QStringLiteral("5¼-Inch")}, {2, QStringLiteral("帮助")}, {3, QStringLiteral("AA")}}},
        {"the other escapes", table + "  1 \"a\\tb\\\\c\\\"d\\qe\"\"f\"\nEND\n", {}, {{1, QStringLiteral("a\tb\\c\"d\\qe\"f")}}},
        {"a byte that is no UTF-8 text", table + "  1 \"5\\xBC-Inch\"\nEND\n", {}, {},
         "bad.rc(3): the escaped byte 0xBC (column 7) is not valid in UTF-8; an L\"...\" string takes \\xhhhh for a "
         "Unicode character"},
        {"an octal escape past a byte", table + "  1 \"\\777\"\nEND\n", {}, {},
         "bad.rc(3): the octal escape \\777 (column 6) is more than a byte"},
        {"half a surrogate pair", table + "  1 L\"\\xD834\"\nEND\n", {}, {}, "bad.rc(3): the escape of U+D834 is half a surrogate pair"},
    };
    for (const Case& c : cases)
        ExpectCase(c);
}

} // namespace
