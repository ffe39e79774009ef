// The application object: profile values in an INI file, command line.
#include "platform/mfc/WinApp.h"
#include "platform/win32/CodePage.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(WinApp, ProfileValuesLiveInAnIniFileAsWindowsWritesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OrderDialer.ini"));
    CWinApp app(u"OrderDialer");
    const CString profile(path);
    app.m_pszProfileName = profile.GetString();
    EXPECT_EQ(app.GetProfilePath(), profile);

    EXPECT_EQ(app.GetProfileString(u"Settings", u"Server", u"127.0.0.1"), CString("127.0.0.1"));
    EXPECT_EQ(app.GetProfileInt(u"Settings", u"Port", 9802), 9802u);
    EXPECT_TRUE(app.WriteProfileString(u"Settings", u"Server", u"Φαρμακαποθήκη"));
    EXPECT_TRUE(app.WriteProfileInt(u"Settings", u"Port", 9803));
    EXPECT_TRUE(app.WriteProfileInt(u"Other", u"Count", -2));
    EXPECT_TRUE(app.WriteProfileString(u"settings", u"SERVER", u"10.0.0.1"));   // names ignore case
    EXPECT_EQ(app.GetProfileString(u"Settings", u"Server"), CString("10.0.0.1"));
    EXPECT_EQ(app.GetProfileInt(u"SETTINGS", u"port", 0), 9803u);
    EXPECT_EQ(static_cast<int>(app.GetProfileInt(u"Other", u"Count", 0)), -2);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Settings]\r\nServer=10.0.0.1\r\nPort=9803\r\n[Other]\r\nCount=-2\r\n"));
    f.close();

    // Windows-1253 on disk; deleting an entry and a section.
    EXPECT_TRUE(app.WriteProfileString(u"Other", u"Name", u"Αθήνα"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(tv::Encode(tv::CodePage::Ansi, QString::fromUtf8("Name=Αθήνα\r\n"))));
    f.close();
    EXPECT_EQ(app.GetProfileString(u"Other", u"Name"), CString("Αθήνα"));
    EXPECT_TRUE(app.WriteProfileString(u"Other", u"Name", nullptr));
    EXPECT_EQ(app.GetProfileString(u"Other", u"Name", u"-"), CString("-"));
    EXPECT_TRUE(app.WriteProfileString(u"Other", nullptr, nullptr));
    EXPECT_EQ(app.GetProfileInt(u"Other", u"Count", 7), 7u);
    EXPECT_EQ(app.GetProfileInt(u"Settings", u"Port", 0), 9803u);
}

TEST(WinApp, CommandLineAndApplicationObject)
{
    CWinApp app(u"Test");
    EXPECT_EQ(AfxGetApp(), &app);
    char prog[] = "/opt/OrderDialer";
    char a1[] = "/AUTO";
    char a2[] = "two words";
    char a3[] = "\"q\"";
    char* argv[] = {prog, a1, a2, a3};
    app.SetCommandLine(4, argv);
    // Joined by one blank, each argument as the caller gave it (no quotes added or removed).
    EXPECT_EQ(CString(app.m_lpCmdLine), CString("/AUTO two words \"q\""));
    EXPECT_EQ(CString(app.m_pszExeName), CString("OrderDialer"));
    EXPECT_EQ(CString(AfxGetAppName()), CString("Test"));
}

} // namespace
