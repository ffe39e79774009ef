// Helpers of the backup tests: a window that records what a run shows, message boxes answered
// from a script, and files of given sizes.
#pragma once

#include "platform/mfc/Messages.h"
#include "platform/mfc/MsgBox.h"
#include "tvframelib/backup/BkpCommon.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>

#include <functional>

namespace tv::test {

class FakeRunWindow : public CBkpRunWindow {
public:
    void SetStatusMsg(const CString& text) override { statuses << QString(text); }
    void StartWork() override { ++started; }
    void EndWork() override { ++ended; }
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

} // namespace tv::test
