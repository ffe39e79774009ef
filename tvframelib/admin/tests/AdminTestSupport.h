// The root and company databases of the administration tests, with the session pointed at the
// root database and its user "admin" (group ADM, no exemption), and helpers to read the boxes.
#pragma once

#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/TempDrives.h"
#include "tvframelib/data/TVSession.h"

#include <gtest/gtest.h>

#include <deque>

namespace tv::test {

// Drive C for the printouts: the folders C:\\Temp (the temporary folder while it lives) and
// C:\\Print; Text(path) reads a print file back from the OEM code page.
class PrintDrive {
public:
    PrintDrive();
    ~PrintDrive();
    PrintDrive(const PrintDrive&) = delete;
    PrintDrive& operator=(const PrintDrive&) = delete;
    QString Text(const QString& path) const;

private:
    TempDrives m_drives;
    QByteArray m_oldTmp;
};

// Answers the cell editors of an editable grid (the modal pop-ups it runs over a cell) as a
// user types: each editor takes the next text of `typed`, typed key by key into its edit or
// picked by its text in its list ("" leaves the value it shows), and is left with Tab; an
// editor that finds nothing left is closed with Esc. Answer is false for any other dialog.
class CellTyping {
public:
    bool Answer(CDialog* dialog);

    std::deque<QString> typed;
    int editors = 0;   // editors answered, the closed ones included
};

// The commands that Ctrl with each of `keys` gives in a loaded accelerator table, joined by ",";
// 0 for a key the table does not hold.
QString CtrlKeyCommands(HACCEL table, const char* keys);

class AdminDbTest : public FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_root = RootConnection();
        m_savedRoot = CTVSession::m_strRootConnection;
        m_savedUser = CTVSession::m_strUserName;
        CTVSession::m_strRootConnection = CString(RootConnectionString());
        CTVSession::m_strUserName = CString("admin");
    }
    void TearDown() override
    {
        CTVSession::m_strRootConnection = m_savedRoot;
        CTVSession::m_strUserName = m_savedUser;
        FrameworkDbTest::TearDown();
    }
    // The texts of the boxes shown, joined by "|".
    static QString Texts(const MessageBoxAnswers& boxes)
    {
        QStringList texts;
        for (const auto& box : boxes.Shown())
            texts << box.text.qt();
        return texts.join(QLatin1Char('|'));
    }
    // The rows of a query on the root database, the columns of a row joined by ",", rows by "|".
    QString RootRows(const QString& sql) { return Rows(m_root, sql); }
    static QString Rows(const _ConnectionPtr& connection, const QString& sql);

    _ConnectionPtr m_root;
    CString m_savedRoot;
    CString m_savedUser;
};

} // namespace tv::test
