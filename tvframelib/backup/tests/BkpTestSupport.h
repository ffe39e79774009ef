// Helpers of the backup tests (and of the company copy, which runs the backup engine): the
// drive of the backup folder, a window that records what a run shows, message boxes answered
// from a script, and files of given sizes.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/Messages.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/Path.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/TempDrives.h"
#include "tvframelib/backup/BkpCommon.h"
#include "tvframelib/data/TVSession.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <functional>

namespace tv::test {

// Temporary drives with drive C holding the application folder C:\TV and its backup folder
// C:\TV\Bkp, which the session knows as the application path and as the server's backup
// folder (one folder, seen from both sides) while the object lives.
class BackupDrive : public TempDrives {
public:
    static constexpr const char* kBackupFolder = "C:\\TV\\Bkp";

    BackupDrive() : m_appPath(CTVSession::m_strAppPath), m_backupPath(CTVSession::m_strBkpBkpPath)
    {
        MapDrive(u'C');
        CTVSession::m_strAppPath = "C:\\TV";
        CTVSession::m_strBkpBkpPath = kBackupFolder;
        QDir().mkpath(tv::NativePath(QString::fromLatin1(kBackupFolder)));
    }
    ~BackupDrive()
    {
        CTVSession::m_strAppPath = m_appPath;
        CTVSession::m_strBkpBkpPath = m_backupPath;
    }

private:
    CString m_appPath;
    CString m_backupPath;
};

class FakeRunWindow : public CBkpRunWindow {
public:
    void SetStatusMsg(const CString& text) override { statuses << QString(text); }
    void StartWork() override { ++started; }
    void EndWork() override { ++ended; }
    void PauseWork(BOOL pause) override { events << (pause ? "pause" : "resume"); }
    void Animate(BOOL play) override { events << (play ? "play" : "stop"); }
    void ShowProgress(const CString&, LONGLONG, LONGLONG) override {}
    void SetNumberLabel(const CString& text, COLORREF, COLORREF) override { number = QString(text); }
    void SetSizeLabel(int which, const CString& text, COLORREF, COLORREF) override { sizes[which & 1] = QString(text); }
    BOOL ChooseRestoreFile(const CString&, const CString& filter, CString& chosen) override
    {
        filters << QString(filter);
        chosen = choice;
        return choice.IsEmpty() ? FALSE : TRUE;
    }

    QStringList statuses;
    QStringList filters;
    QStringList events;  // pauses and the animation alone, in order
    int started = 0;
    int ended = 0;
    QString number;
    QString sizes[2];
    CString choice;  // the file the user picks; empty: the dialog is cancelled
};

// Answers every box: by default with `answer`, or with what `pick` says for its text.
class ScriptedBoxes {
public:
    explicit ScriptedBoxes(int answer = IDOK, std::function<int(const QString&)> pick = {})
    {
        tv::SetMessageBoxResponder([this, answer, pick](const tv::MessageBoxRequest& request) {
            const QString text = QString(request.text);
            texts << text;
            types << request.type;
            return pick ? pick(text) : answer;
        });
    }
    ~ScriptedBoxes() { tv::SetMessageBoxResponder({}); }
    ScriptedBoxes(const ScriptedBoxes&) = delete;
    ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;
    // Whether any box began with `prefix`.
    bool Shown(const QString& prefix) const
    {
        for (const QString& t : texts)
            if (t.startsWith(prefix))
                return true;
        return false;
    }

    QStringList texts;
    QList<UINT> types;
};

// Random bytes (the same for one seed), written to a native path.
inline QByteArray WriteBytes(const QString& nativePath, qsizetype size, quint32 seed = 7)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(random.generate() & 0xFF);
    QFile file(nativePath);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return bytes;
}

inline QByteArray ReadBytes(const QString& nativePath)
{
    QFile file(nativePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Drops the databases a test made, on the root connection; what is already gone is skipped.
inline void DropDatabases(_ConnectionPtr root, const QStringList& names)
{
    for (const QString& name : names) {
        try {
            root->Execute(_bstr_t(QStringLiteral("DROP DATABASE [%1]").arg(name)), nullptr, adExecuteNoRecords);
        } catch (const _com_error&) {
        }
    }
}

// A control's text.
inline QString ItemText(const CWnd& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return QString(text);
}

// A connection to database `name` on the server of `connectionString`.
inline _ConnectionPtr OpenCatalog(QString connectionString, const QString& name)
{
    connectionString.replace(QRegularExpression(QStringLiteral("Initial Catalog=[^;]*")), QStringLiteral("Initial Catalog=") + name);
    _ConnectionPtr c;
    c.CreateInstance();
    c->Open(_bstr_t(connectionString), _bstr_t(), _bstr_t(), 0);
    return c;
}

} // namespace tv::test
