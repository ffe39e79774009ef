/*
 * Backs the administration tests with a scratch drive for print files, scripted typing into grid
 * cell editors, and readers that flatten accelerator tables and query results into strings a test
 * can compare whole. CellTyping works on a queue: one text is used up per editor answered, so the
 * texts must be queued in the order the grid opens its cells. PrintDrive changes the process
 * environment, so it has to outlive the printing it serves.
 */
#include "tvframelib/admin/tests/AdminTestSupport.h"

#include "tvframelib/controls/XComboBox.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/params/GrdInPlace.h"
#include "tvframelib/params/ADOGetPrmEditCtrl.h"

#include "platform/rc/Resources.h"
#include "platform/win32/Path.h"

#include <QtCore/QDir>

namespace tv::test {

// The old TMP is read in the initializer list, before the body overwrites the variable.
PrintDrive::PrintDrive() : m_oldTmp(qgetenv("TMP"))
{
    m_drives.MapDrive(u'C');
    QDir().mkpath(tv::NativePath(QStringLiteral("C:\\Temp")));
    QDir().mkpath(tv::NativePath(QStringLiteral("C:\\Print")));
    qputenv("TMP", "C:\\Temp");
}

PrintDrive::~PrintDrive()
{
    qputenv("TMP", m_oldTmp);
}

QString PrintDrive::Text(const QString& path) const
{
    return QString(FromOem(m_drives.Read(path)));
}

bool CellTyping::Answer(CDialog* dialog)
{
    auto* editor = dynamic_cast<CGrdInPlaceCommon*>(dialog);
    if (!editor)
        return false;
    // Counted before the queue is looked at, so a test can tell how many editors came up even when
    // the typed texts ran out.
    ++editors;
    if (typed.empty()) {
        dialog->SendMessage(WM_CLOSE, 0, 0);
        return true;
    }
    const QString text = typed.front();
    typed.pop_front();
    // An editor is tried as a list, then as an edit, then as a code field, and the first with a
    // live window takes the text. The text is removed from the queue even if none has one.
    if (CXComboBox* combo = editor->GetComboCtrl(); combo && combo->GetSafeHwnd()) {
        combo->SetFocus();
        if (!text.isEmpty()) {
            EXPECT_NE(CB_ERR, combo->SelectString(-1, CString(text))) << text.toStdString();
        }
    } else if (CXEdit* edit = editor->GetEditCtrl(); edit && edit->GetSafeHwnd()) {
        edit->SetFocus();
        if (!text.isEmpty()) {
            edit->SetSel(0, -1);
            tv::SendKey(VK_BACK);
            tv::SendText(text);
        }
    } else if (CWnd* code = editor->GetCodeCtrl(); code && code->GetSafeHwnd()) {
        code->SetFocus();
        if (!text.isEmpty()) {
            code->SetWindowText(CString());
            tv::SendText(text);
        }
    }
    tv::SendKey(VK_TAB);
    return true;
}

QString CtrlKeyCommands(HACCEL table, const char* keys)
{
    const std::vector<rc::AccelEntry>* entries = rc::AcceleratorsOf(table);
    QStringList commands;
    for (const char* key = keys; *key; ++key) {
        WORD command = 0;
        for (const rc::AccelEntry& entry : entries ? *entries : std::vector<rc::AccelEntry>{}) {
            // The masked comparison wants exactly Ctrl with a virtual key, so Ctrl+Shift+O does
            // not count as Ctrl+O. If a key is listed twice the later entry wins.
            if ((entry.flags & (FVIRTKEY | FCONTROL | FSHIFT | FALT)) == (FVIRTKEY | FCONTROL) && entry.key == static_cast<WORD>(*key))
                command = entry.command;
        }
        commands << QString::number(command);
    }
    return commands.join(QLatin1Char(','));
}

QString AdminDbTest::Rows(const _ConnectionPtr& connection, const QString& sql)
{
    CGenData rows;
    rows.SetConnectionPtr(connection);
    EXPECT_TRUE(rows.ADOOpenRecordset(CString(sql))) << sql.toStdString();
    QStringList all;
    // The empty check comes before the end check, so a query without rows skips the loop and gives
    // an empty string.
    for (; !rows.IsRecSetEmpty() && !rows.ADOIsEOF(); rows.ADOMoveNext()) {
        QStringList columns;
        for (int i = 0; i < rows.GetFieldCount(); ++i)
            columns << rows.GetStrField(i).qt().trimmed();
        all << columns.join(QLatin1Char(','));
    }
    rows.ADOCloseRecordset();
    return all.join(QLatin1Char('|'));
}

} // namespace tv::test
