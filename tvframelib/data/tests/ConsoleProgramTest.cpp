// A program without windows (QCoreApplication only) whose command and recordset fail: their
// error boxes go to stderr, every box answers its cautious answer, and the program goes on to
// its end.
#include "tests/support/ConsoleProgram.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ConsoleProgram, DataErrorsGoToStderrAndTheProgramGoesOn)
{
    const struct {
        const char* name;
        QStringList extra;
    } cases[] = {{"no application object", {}}, {"the library's application object", {QStringLiteral("--app")}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const tv::test::ConsoleRun run = tv::test::RunConsoleProgram("tv_console_data_errors", QStringList{dir.path()} + c.extra);
        ASSERT_TRUE(run.found);
        const QString& out = run.out;
        const QString& err = run.err;
        EXPECT_TRUE(run.finished) << err.toStdString();
        EXPECT_EQ(0, run.exitCode) << err.toStdString();
        // each call returned its failure; the library's box answered No and the plain box
        // Cancel, their cautious answers; the line after all of them was reached
        EXPECT_EQ(QStringLiteral("command: 0\nrecordset: 0\nlibrary box: 7\nplain box: 2\nthe import goes on\n"), out)
            << err.toStdString();
        for (const char* text : {"CADOCommand Error", "MISSING_PRICES", "Εντολή : SELECT PRICE FROM MISSING_STOCK",
                                 "Συνέχεια;", "Τέλος εισαγωγής", "answered No, its cautious answer", "answered Cancel, its cautious answer"})
            EXPECT_TRUE(err.contains(QString::fromUtf8(text))) << text << "\n" << err.toStdString();
        EXPECT_FALSE(err.contains(QStringLiteral("QWidget"))) << err.toStdString();
    }
}

} // namespace
