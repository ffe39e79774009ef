// The resource compiler: a script compiled at build time registers itself with the program,
// and bad scripts are refused with the file and line.
#include "platform/mfc/String.h"
#include "platform/rc/Resources.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <gtest/gtest.h>

namespace {

constexpr UINT IDS_HELLO = 101;

TEST(Tvrc, CompiledScriptIsAProgramModuleWithItsResources)
{
    const HINSTANCE module = tv::rc::FindModule(QStringLiteral("TvrcTestProgram"));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(tv::rc::ProgramModule(), module);
    EXPECT_EQ(AfxGetResourceHandle(), module);
    CString text;
    ASSERT_TRUE(text.LoadString(IDS_HELLO));
    EXPECT_EQ(text, CString("Καλημέρα από το πρόγραμμα"));
    const tv::rc::DialogTemplate* dlg = tv::rc::FindDialog(tv::rc::Key(133));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->caption, QString::fromUtf8("Πρόγραμμα"));
    ASSERT_EQ(dlg->controls.size(), 2u);
    EXPECT_EQ(dlg->controls[1].id, 1);
    EXPECT_FALSE(tv::rc::LoadIconResource(tv::rc::Key(128)).isNull());
    EXPECT_EQ(tv::rc::LoadBitmapPixmap(140).size(), QSize(48, 16));
}

QString runTvrc(const QString& script, int* exitCode)
{
    QTemporaryDir dir;
    const QString rc = dir.filePath(QStringLiteral("bad.rc"));
    QFile f(rc);
    f.open(QIODevice::WriteOnly);
    f.write(script.toUtf8());
    f.close();
    QProcess p;
    p.start(QStringLiteral(TVRC_PATH), {QStringLiteral("--name"), QStringLiteral("Bad"), QStringLiteral("-o"),
                                        dir.filePath(QStringLiteral("out.cpp")), rc});
    p.waitForFinished(30000);
    *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardError()).trimmed();
}

TEST(Tvrc, BadScriptsAreRefusedWithFileAndLine)
{
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  FOOBAR \"x\", 1, 0, 0, 1, 1\nEND\n", "bad.rc(3): unknown control statement \"FOOBAR\""},
        {"STRINGTABLE\nBEGIN\n  IDS_MISSING \"x\"\nEND\n", "bad.rc(3): undefined symbol \"IDS_MISSING\""},
        {"#include \"nothere.h\"\n", "bad.rc(1): cannot open include file \"nothere.h\""},
        {"1 ICON \"missing.ico\"\n", "bad.rc(1): cannot open file \"missing.ico\""},
        {"STRINGTABLE\nBEGIN\n 1 \"open\nEND\n", "bad.rc(3): unterminated string"},
    };
    for (const Case& c : cases) {
        int code = 0;
        const QString err = runTvrc(QString::fromUtf8(c.script), &code);
        EXPECT_EQ(code, 1) << c.script;
        EXPECT_EQ(err, QString::fromUtf8(c.message)) << c.script;
    }
}

} // namespace
