// The tax-signature exchange through files (see TaxSignature.h).
#include "tvframelib/devices/TaxSignature.h"

#include "platform/mfc/Messages.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/StdioFile.h"
#include "platform/win32/Clock.h"
#include "platform/win32/FileSystem.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/TVSession.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace tv::devices {

namespace {
std::mutex g_pollingLock;
TAXSIGN_POLLING g_polling;
} // namespace

TAXSIGN_POLLING TaxSignPolling()
{
    std::lock_guard guard(g_pollingLock);
    return g_polling;
}

void SetTaxSignPolling(const TAXSIGN_POLLING& polling)
{
    std::lock_guard guard(g_pollingLock);
    g_polling = polling;
}

} // namespace tv::devices

namespace {

const char* const NotSigned = "Δεν έγινε σήμανση του παρ/κού.\n";

struct ExchangeFiles {
    CString command;
    CString answer;
    CString temporary;
    CString data;
};

struct Answer {
    BOOL error = FALSE;
    CString signature;
    CString text;
};

CString WithBackslash(const CString& folder)
{
    return folder.Right(1) == CString("\\") ? folder : folder + CString("\\");
}

BOOL FileExists(const CString& name)
{
    return ::GetFileAttributes(name) != INVALID_FILE_ATTRIBUTES;
}

BOOL ReadLines(const CString& name, CStringArray& lines)
{
    CStdioFile file;
    if (!file.Open(name, CFile::modeRead | CFile::shareDenyNone | CFile::typeText))
        return FALSE;
    CString line;
    while (file.ReadString(line)) {
        line.TrimRight();
        lines.Add(line);
    }
    file.Close();
    return TRUE;
}

bool AllDigits(const CString& text)
{
    if (text.IsEmpty())
        return false;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    }
    return true;
}

int Number(const CString& text)
{
    return std::atoi(QString(text).toLatin1().constData());
}

Answer ParseAnswer(const CStringArray& lines, int variant)
{
    Answer a;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        a.text += (i ? CString("\n") : CString()) + lines[i];
    const auto line = [&](int n) { return n <= lines.GetSize() ? lines[n - 1] : CString(); };
    if (variant == 1) {
        const bool flagged = AllDigits(line(1));
        a.error = flagged && Number(line(1)) != 0;
        if (!a.error && line(2).GetLength() == 77)
            a.signature = line(2);
        if (!flagged) {
            CString upper = a.text;
            upper.MakeUpper();
            a.error = upper.IsEmpty() || upper.Find(CString("#ERROR")) >= 0;
            if (!a.error && a.signature.GetLength() != 77)
                a.signature = a.text;
        }
        return a;
    }
    a.error = Number(line(1)) != 0;
    if (a.error)
        return a;
    if (variant == 2) {
        a.signature = line(2);
        return a;
    }
    a.signature = line(3);
    for (int n = 4; n <= 7 && n <= lines.GetSize(); ++n)
        a.signature += CString(" ") + line(n);
    return a;
}

BOOL PrepareCommand(const CString& source, const CString& name, const ExchangeFiles& f, int variant)
{
    if (variant == 1) {
        ::CopyFile(source, f.temporary, FALSE); // a missing source leaves no command to send
        return TRUE;
    }
    if (variant == 3 && !::CopyFile(source, f.data, FALSE))
        return FALSE;
    CStdioFile out;
    if (!out.Open(f.temporary, CFile::modeCreate | CFile::modeWrite | CFile::typeText))
        return FALSE;
    if (variant == 3) {
        out.WriteString(CString("I\n") + name + CString(".DAT\n"));
        out.Close();
        return TRUE;
    }
    CStringArray lines;
    if (!ReadLines(source, lines)) {
        out.Close();
        return FALSE;
    }
    out.WriteString(CString("CHCK\n"));
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        out.WriteString(lines[i] + CString("\n"));
    out.Close();
    return TRUE;
}

// Waits for the answer file; FALSE when the user gives up the printing.
BOOL AwaitAnswer(const ExchangeFiles& f)
{
    const tv::devices::TAXSIGN_POLLING polling = tv::devices::TaxSignPolling();
    for (;;) {
        for (int tries = 0; tries <= polling.nTriesPerPrompt; ++tries) {
            CStdioFile probe;
            if (probe.Open(f.answer, CFile::modeRead | CFile::shareDenyNone | CFile::typeText)) {
                probe.Close();
                return TRUE;
            }
            ::Sleep(polling.dwIntervalMs);
        }
        if (AfxMessageBox(CString(NotSigned) + CString("Κάντε έλεγχο στη συσκευή."), MB_RETRYCANCEL) == IDRETRY)
            continue;
        // Where nobody can answer (a program without a screen) nobody checks the device
        // either: the printing is given up rather than waited for again and again.
        if (tv::LastMessageBoxUnanswered() ||
            AfxMessageBox(CString(NotSigned) + CString("Επιμένετε στην ακύρωση εκτύπωσης;"),
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
            ::DeleteFile(f.command);
            return FALSE;
        }
    }
}

} // namespace

BOOL CStringEx::GetTaxSignFrom(const CString& source, const CString& name, const CString& folderArgument,
                               CString& signature, int variant)
{
    if (variant < 1 || variant > 3)
        return TRUE;
    CString folder = folderArgument;
    folder.TrimRight();
    folder = folder.IsEmpty() ? WithBackslash(CTVSession::m_strAppPath) + CString("FM\\") : WithBackslash(folder);
    if (name.IsEmpty() || folder.IsEmpty())
        return FALSE;
    ::CreateDirectory(folder, nullptr);
    CString commandFolder = folder;
    CString answerFolder = folder;
    if (variant == 3) {
        commandFolder += CString("Commands\\");
        answerFolder += CString("Answers\\");
        ::CreateDirectory(commandFolder, nullptr);
        ::CreateDirectory(answerFolder, nullptr);
    }
    ExchangeFiles f;
    const auto file = [](const CString& dir, const CString& base, const CString& ext) {
        CString path;
        path.Format(CString("%s%s.%s"), dir, base, ext);
        return path;
    };
    if (variant == 3) {
        f.command = file(commandFolder, CString("COMMAND"), name);
        f.answer = file(answerFolder, CString("ANSWER"), name);
    } else {
        f.command = file(commandFolder, name, CString(variant == 1 ? "TXT" : "SAP"));
        f.answer = file(answerFolder, name, CString(variant == 1 ? "K77" : "TAX"));
    }
    f.temporary = file(commandFolder, name, CString("TMP"));
    f.data = file(commandFolder, name, CString("DAT"));

    ::DeleteFile(f.command);
    if (FileExists(f.answer)) {
        CStringArray lines;
        if (ReadLines(f.answer, lines)) {
            const Answer stale = ParseAnswer(lines, variant);
            if (!stale.error) {
                signature = stale.signature;
                ::DeleteFile(f.answer);
                return TRUE;
            }
        }
        ::DeleteFile(f.answer);
    }
    if (!PrepareCommand(source, name, f, variant))
        return FALSE;
    ::MoveFile(f.temporary, f.command);
    ::Sleep(100);
    if (!AwaitAnswer(f))
        return FALSE;
    ::Sleep(100);
    CStringArray lines;
    if (ReadLines(f.answer, lines)) {
        const Answer answer = ParseAnswer(lines, variant);
        if (!answer.error)
            signature = answer.signature;
        else {
            CString question;
            question.Format(CString(NotSigned) + CString("Μήνυμα λάθους: [%s]\nΘέλετε την ακύρωση εκτύπωσης;"), answer.text);
            if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
                ::DeleteFile(f.command);
                return FALSE;
            }
        }
    }
    ::DeleteFile(f.command);
    ::DeleteFile(f.answer);
    return TRUE;
}
