// The order line protocol: replies to the server's codes, received files, the order upload,
// the end of the exchange (history record and error file) and the trace.
#include "orderdialer/ProtocolHandler.h"

#include "orderdialer/OrderDialerSettings.h"
#include "orderdialer/SelfUpdate.h"

#include "platform/mfc/FileException.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/StdioFile.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/ZipFiles.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

const CString CProtocolHandler::kErrorFile = CString("C:\\ORDERDIALER_Err.txt");
const CString CProtocolHandler::kLineAdded = CString("801 Προστέθηκε 1 γραμμή στο αρχείο του Client.");

namespace {

const CString kDataLineTrace("<== GETLN ***** Data Γραμμής *****");
const char* const kNewVersionFailed = "Η νέα έκδοση δεν ενημερώθηκε από την Φαρμακαποθήκη.";
const char* const kNewVersionReady =
    "Η νέα έκδοση θα είναι διαθέσιμη την επόμενη φορά που θα εκτελέσετε την εφαρμογή.";

// `code` is the ASCII text `literal` (compared without making a string of it: a product file
// brings hundreds of thousands of lines through here).
bool IsCode(const CString& code, const char* literal)
{
    return code.qt() == QLatin1StringView(literal);
}

bool IsOneOf(const CString& code, std::initializer_list<const char*> codes)
{
    for (const char* c : codes)
        if (IsCode(code, c))
            return true;
    return false;
}

// Appends the bytes to `out` with every "\n" written as CR LF (text mode). Data lines usually
// end with one.
void AppendWithCrLf(std::string& out, QByteArrayView bytes)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        const char* feed = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!feed) {
            out.append(p, size_t(end - p));
            return;
        }
        out.append(p, size_t(feed - p));
        out.append("\r\n", 2);
        p = feed + 1;
    }
}

// The text after the last backslash (the whole text when it has none).
CString FileNamePart(const CString& path)
{
    return path.Mid(path.ReverseFind(u'\\') + 1);
}

// The folder part with its trailing backslash (empty when there is none).
CString FolderPart(const CString& path)
{
    return path.Left(path.ReverseFind(u'\\') + 1);
}

CString Upper(const CString& text)
{
    return CString(tv::ToUpper(text.qt()));
}

// Opens the file `name` in the folder open as `folder` (which must exist), appends `bytes` at
// its end and closes it: three calls to the system for each of a product file's lines. FALSE
// when the file cannot be opened or not every byte reached it.
bool AppendToExistingFile(int folder, const QByteArray& name, const std::string& bytes)
{
    const int fd = ::openat(folder, name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    return done == bytes.size() && closed;
}

} // namespace

int CProtocolLink::CheckForUpdate(const CString& siteUrl, const CString& publicKey)
{
    CAutoUpdater updater;
    updater.SetPublicKey(publicKey);
    return updater.CheckForUpdate(siteUrl);
}

CProtocolHandler::CProtocolHandler(CExchangeSettings& exchange, CProtocolLink& link)
    : m_exchange(exchange), m_link(link)
{
}

CProtocolHandler::~CProtocolHandler()
{
    CloseReceiveFolder();
}

void CProtocolHandler::CloseReceiveFolder()
{
    if (m_receiveFolder >= 0)
        ::close(m_receiveFolder);
    m_receiveFolder = -1;
    m_receiveName.clear();
}

// ---------------------------------------------------------------------------------------------
// Lines in and out

void CProtocolHandler::ProcessReceivedLine(QByteArrayView oemLine)
{
    if (oemLine.isEmpty())
        return;
    // A product file brings hundreds of thousands of "GETLN" lines: their argument goes into
    // the file as the converted bytes stand. Decoding and encoding it again would give the
    // same bytes, since every byte of a converted line is one the ANSI page round-trips. The
    // line is converted into a buffer kept from line to line.
    m_ansiLine.resize(static_cast<size_t>(oemLine.size()));
    OemToCharBuff(oemLine.data(), m_ansiLine.data(), static_cast<DWORD>(oemLine.size()));
    const QByteArrayView ansiLine(m_ansiLine.data(), oemLine.size());
    if (IsDataLine(ansiLine)) {
        m_link.Trace(kDataLineTrace);
        AppendDataLine(ansiLine.sliced(kDataLinePrefix));
        return;
    }
    ProcessLine(FromAnsi(ansiLine.toByteArray()));
}

bool CProtocolHandler::IsDataLine(QByteArrayView ansiLine)
{
    if (ansiLine.size() < kDataLinePrefix || ansiLine.at(kDataLinePrefix - 1) != ' ')
        return false;
    // Setting bit 0x20 lower-cases an ASCII letter, and only a letter's two cases give a letter.
    for (qsizetype i = 0; i < kDataLinePrefix - 1; ++i) {
        if ((ansiLine.at(i) | 0x20) != "getln"[i])
            return false;
    }
    return true;
}

BOOL CProtocolHandler::SendText(const CString& text)
{
    const QByteArray bytes = CharToOem(ToAnsi(text + CString("\r\n")));
    if (IsCode(Upper(text.Left(5)), "PASS "))
        return SendReply(bytes, CString("==> PASS *************"));
    if (IsCode(Upper(text.Left(6)), "ADDLN "))
        return SendReply(bytes, CString("==> ADDLN ***** Data Γραμμής *****"));
    return SendReply(bytes, CString("==> ") + text);
}

BOOL CProtocolHandler::SendReply(const QByteArray& bytes, const CString& trace)
{
    if (!m_link.SendBytes(bytes)) {
        m_link.CloseConnection();
        m_link.Trace(CString("Could not send reply, disconnected."));
        m_link.EndExchange(1);
        return FALSE;
    }
    m_link.Trace(trace);
    m_link.CountSent(static_cast<int>(bytes.size()));
    return TRUE;
}

void CProtocolHandler::ProcessLine(const CString& line)
{
    if (line.IsEmpty())
        return;
    const int blank = line.Find(u' ');
    const CString code = Upper(blank >= 0 ? line.Left(blank) : line);
    const CString argument = blank >= 0 ? line.Mid(blank + 1) : CString();
    if (IsCode(code, "GETLN"))
        m_link.Trace(kDataLineTrace);
    else
        m_link.Trace(CString("<== ") + line);

    const int choice = m_exchange.m_nChoice;
    const bool uploads = choice == 0 || choice == 4 || choice == 5;
    if (IsCode(code, "220")) {
        m_exchange.m_bGreeted = 1;
        SendLine("APPMD %d", m_exchange.m_nMode);
    } else if (IsCode(code, "221")) {
        SendLine("USER %s", m_exchange.m_strUserName);
    } else if (IsCode(code, "331")) {
        SendLine("PASS %s", m_exchange.m_strPassword);
    } else if (IsCode(code, "230")) {
        SendLine("MOD %d", choice);
    } else if (IsCode(code, "229")) {
        OnOpening();
    } else if (IsCode(code, "VERDN")) {
        OnNewVersion();
    } else if (IsCode(code, "700")) {
        if (uploads)
            OnUploadLines(true);
    } else if (IsCode(code, "701")) {
        if (uploads)
            OnUploadLines(false);
    } else if (IsCode(code, "105")) {
        OnFileRequest();
    } else if (IsCode(code, "GETLN")) {
        OnDataLine(argument);
    } else if (IsCode(code, "809")) {
        OnFileComplete();
    } else if (IsCode(code, "MKFILE")) {
        OnMadeFile(argument);
    } else if (IsOneOf(code, {"106", "650", "651", "900", "901"})) {
        SendLine("BYE");
    } else if (IsOneOf(code, {"904", "905", "906", "907"})) {
        OnParapharmCode();
    } else if (IsCode(code, "999")) {
        OnSuccess();
    } else if (IsOneOf(code, {"101", "102", "103", "104", "107", "503", "504", "530", "550", "601", "602", "750"})) {
        OnFailure(code, argument);
    } else if (IsOneOf(code, {"902", "903"})) {
        OnPartialEnd(code, argument);
    } else {
        m_link.EndExchange(1);
    }
}

// ---------------------------------------------------------------------------------------------
// Opening request ("229")

void CProtocolHandler::OnOpening()
{
    const CString orderName = Upper(FileNamePart(m_exchange.m_strOrderFile));
    const int choice = m_exchange.m_nChoice;
    switch (m_exchange.m_nMode) {
    case 1:
        OnOpeningOrderMode1();
        return;
    case 2:
        if (m_exchange.m_nSubCommand == 1) {
            SendLine("STOR %s", orderName);
        } else if (m_exchange.m_nSubCommand == 2) {
            m_exchange.m_nState = 5;
            SendLine("BESP1 %s %s", CString("apantiseis") + Today() + CString(".txt"), m_exchange.m_strFileArgument);
        } else if (m_exchange.m_nSubCommand == 3) {
            m_exchange.m_nState = 6;
            SendLine("BESP2 %s", m_exchange.m_strFileArgument);
        }
        return;
    case 3:
        if (choice == 0 || choice == 5) {
            SendLine("STOR %s", orderName);
        } else if (choice == 1) {
            RequestAnswerFile();
        } else if (choice == 2) {
            m_exchange.m_nState = 3;
            SendLine("GETPF");
        }
        return;
    default:
        return;
    }
}

void CProtocolHandler::OnOpeningOrderMode1()
{
    switch (m_exchange.m_nChoice) {
    case 0:
    case 4:
    case 5:
        SendLine("STOR %s", Upper(FileNamePart(m_exchange.m_strOrderFile)));
        return;
    case 1:
        RequestAnswerFile();
        return;
    case 2:
        m_exchange.m_nState = 3;
        SendLine("GETPF");
        return;
    case 3:
        m_exchange.m_nState = 4;
        SendLine("GETPF2");
        return;
    case 6: {
        const CString programFile = COrderDialerPaths::ProgramFolder(COrderDialerPaths::RunningProgramFile()) +
                                    FileNamePart(COrderDialerPaths::RunningProgramFile());
        m_exchange.m_nState = 7;
        SendLine("NEWVER %s", ProgramFileTime(programFile));
        return;
    }
    default:
        return;
    }
}

CString CProtocolHandler::ProgramFileTime(const CString& programFile)
{
    const QFileInfo info(tv::NativePath(programFile));
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    const QDate d = modified.date();
    const QTime t = modified.time();
    const CString text = tv::Format("%d/%d/%d %d:%d:%d", d.day(), d.month(), d.year(), t.hour(), t.minute(), t.second());
    const CGRDate date;
    return date.DateToAnsi(CGRDate::CTOD(text), 1, 0);
}

// ---------------------------------------------------------------------------------------------
// Order upload ("700", "701")

void CProtocolHandler::ReportFileError(const CString& text)
{
    AfxMessageBox(text, MB_OK);
    SendLine("BYE");
}

void CProtocolHandler::OnUploadLines(bool first)
{
    const CString orderPath = Upper(m_exchange.m_strOrderFile);
    if (first) {
        m_orderFile = std::make_unique<CStdioFile>();
        CFileException error;
        if (!m_orderFile->Open(orderPath, CFile::modeRead | CFile::typeText, &error)) {
            m_orderFile.reset();
            ReportFileError(error.GetErrorText());
            return;
        }
    } else if (!m_orderFile) {
        // A "701" without an open order file (before "700" or after the upload closed).
        ReportFileError(CFileException(CFileException::invalidFile, -1, orderPath).GetErrorText());
        return;
    }

    CString group;
    int count = 0;
    try {
        CString line;
        while (count < 5 && m_orderFile->ReadString(line)) {
            group += line + CString("\n");
            ++count;
        }
    } catch (CFileException* e) {
        const CString text = e->GetErrorText();
        e->Delete();
        m_orderFile.reset();
        ReportFileError(text);
        return;
    }
    if (count > 0 || first) {
        SendLine("ADDLN %s", group);
        return;
    }
    m_orderFile->Close();
    m_orderFile.reset();
    switch (m_exchange.m_nMode) {
    case 1:
        SendLine("MKPAR");
        break;
    case 2:
        SendLine("MKENT");
        break;
    case 3:
        SendLine("BATE");
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Received files ("105", "MKFILE", "GETLN", "809")

BOOL CProtocolHandler::PrepareReceiveFile(const CString& path)
{
    if (!tv::AtomicWriteFile(path, QByteArray()))
        return FALSE;
    m_strReceivePath = path;
    // Each line opens the file by its name in the folder held open here, which spares the
    // system walking the whole path for every line. Without the folder the full path serves.
    CloseReceiveFolder();
    const QByteArray native = QFile::encodeName(tv::NativePath(path.qt()));
    const qsizetype slash = native.lastIndexOf('/');
    if (slash >= 0)
        m_receiveFolder = ::open(slash == 0 ? "/" : native.left(slash).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    m_receiveName = m_receiveFolder < 0 ? native : native.mid(slash + 1);
    return TRUE;
}

CString CProtocolHandler::AnswerFolder(bool capitals) const
{
    const CString folder = FolderPart(m_exchange.m_strAnswerFile);
    return capitals ? Upper(folder) : folder;
}

void CProtocolHandler::RequestAnswerFile()
{
    const CString path = Upper(m_exchange.m_strAnswerFile);
    if (!PrepareReceiveFile(path)) {
        SendLine("BYE");
        return;
    }
    m_exchange.m_nState = 0;
    SendLine("RETR 0 %s", FileNamePart(path));
}

void CProtocolHandler::OnFileRequest()
{
    if (m_exchange.m_nMode == 2) {
        const int sub = m_exchange.m_nSubCommand;
        const CString name = sub == 2 ? CString("apantiseis") + Today() + CString(".txt") : CString("ExetaseisArxeio.txt");
        if (!PrepareReceiveFile(AnswerFolder(true) + name))
            return;
        if (sub == 2) {
            m_exchange.m_nState = 5;
            SendLine("RETR 5 %s", name);
        } else if (sub == 3) {
            m_exchange.m_nState = 6;
            SendLine("RETR 6 %s", name);
        }
        return;
    }
    const int choice = m_exchange.m_nChoice;
    if (choice == 0 || choice == 5) {
        RequestAnswerFile();
        return;
    }
    if (choice != 4) {
        SendLine("BYE");
        return;
    }
    CString name = Upper(FileNamePart(m_exchange.m_strAnswerFile));
    name.Replace(CString("O"), CString("ELDIA"));
    if (!PrepareReceiveFile(AnswerFolder(true) + name)) {
        SendLine("BYE");
        return;
    }
    m_exchange.m_nState = 1;
    SendLine("RETR 1 %s", name);
}

BOOL CProtocolHandler::IsBareFileName(const CString& name)
{
    if (name.IsEmpty() || name.Find(CString("..")) >= 0)
        return FALSE;
    for (int i = 0; i < name.GetLength(); ++i) {
        const TCHAR ch = name[i];
        if (ch < 0x20 || ch == 0x7F || ch == u'\\' || ch == u'/' || ch == u':')
            return FALSE;
    }
    return TRUE;
}

void CProtocolHandler::OnMadeFile(const CString& name)
{
    // A name that is not a bare file name is a file that cannot be created, whatever it
    // points at.
    if (!IsBareFileName(name) || !PrepareReceiveFile(AnswerFolder(false) + name)) {
        if (m_exchange.m_nMode != 2)
            SendLine("BYE");
        return;
    }
    SendLine("RETR %d %s", m_exchange.m_nState, name);
}

void CProtocolHandler::OnDataLine(const CString& argument)
{
    AppendDataLine(ToAnsi(argument));
}

void CProtocolHandler::AppendDataLine(QByteArrayView ansiBytes)
{
    // The file is opened, appended to and closed for every line, as a text-mode file of the
    // ANSI code page ("\n" written as CR LF). Its folder was opened once when it was prepared,
    // and the "801" that confirms each line is converted once: a product file has hundreds of
    // thousands of lines.
    if (m_strReceivePath.IsEmpty() || m_receiveName.isEmpty()) {
        SendLine("BYE");
        return;
    }
    const int folder = m_receiveFolder >= 0 ? m_receiveFolder : AT_FDCWD;
    m_fileLine.clear();
    AppendWithCrLf(m_fileLine, ansiBytes);
    if (!AppendToExistingFile(folder, m_receiveName, m_fileLine)) {
        // The line is not in the file: say so instead of confirming it.
        SendLine("BYE");
        return;
    }
    static const QByteArray lineAddedBytes = CharToOem(ToAnsi(kLineAdded + CString("\r\n")));
    static const CString lineAddedTrace = CString("==> ") + kLineAdded;
    SendReply(lineAddedBytes, lineAddedTrace);
}

void CProtocolHandler::OnFileComplete()
{
    const int mode = m_exchange.m_nMode;
    const int choice = m_exchange.m_nChoice;
    if (mode == 2 || mode == 3) {
        SendLine("BYE");
        return;
    }
    if (mode == 1 && choice == 4 && !m_exchange.m_bAvailabilityConfirmed) {
        if (m_link.ShowAvailabilityDialog(m_strReceivePath) == 1) {
            m_exchange.m_bAvailabilityConfirmed = 1;
            RequestAnswerFile();
        } else {
            SendLine("DPAR");
        }
        return;
    }
    if (mode != 1 || choice != 0) {
        SendLine("BYE");
        return;
    }
    switch (m_exchange.m_nState) {
    case 0:
        if (m_exchange.m_bPharmChanges) {
            m_exchange.m_nState = 2;
            SendLine("GETF");
        } else if (m_exchange.m_bParapharmChanges) {
            m_exchange.m_nState = 3;
            SendLine("GETPF");
        }
        return;
    case 2:
        if (m_exchange.m_bParapharmChanges) {
            m_exchange.m_nState = 3;
            SendLine("GETPF");
        }
        return;
    case 3:
        SendLine("BYE");
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// New version ("VERDN")

void CProtocolHandler::OnNewVersion()
{
    const CString programFile = COrderDialerPaths::RunningProgramFile();
    CString folder = COrderDialerPaths::ProgramFolder(programFile);
    if (folder.Right(1) != CString("\\"))
        folder += CString("\\");
    const CString name = COrderDialerPaths::ProgramName(programFile);
    if (m_link.CheckForUpdate(m_exchange.m_strSiteUrl, m_exchange.m_strUpdatePublicKey) != 0) {
        AfxMessageBox(CString(kNewVersionFailed), MB_ICONINFORMATION);
        SendLine("BYE");
        return;
    }
    CZipFiles zip;
    if (zip.UnzipFiles(folder + name + CString(".zip"), folder + CString("NewVersion\\")))
        AfxMessageBox(CString(kNewVersionReady), MB_ICONINFORMATION);
    SendLine("BYE");
}

// ---------------------------------------------------------------------------------------------
// End of the exchange

void CProtocolHandler::OnParapharmCode()
{
    if (m_exchange.m_bParapharmChanges && m_exchange.m_nState != 3) {
        m_exchange.m_nState = 3;
        SendLine("GETPF");
        return;
    }
    SendLine("BYE");
}

CString CProtocolHandler::Today()
{
    const CGRDate date;
    return date.DateToAnsi(date.GetCurDateTime(0), 0, 0);
}

BOOL CProtocolHandler::WriteErrorFile(const CString& text)
{
    CString lines = text;
    lines.Replace(CString("\n"), CString("\r\n"));
    return tv::AtomicWriteFile(kErrorFile, ToAnsi(lines)) ? TRUE : FALSE;
}

BOOL CProtocolHandler::AppendHistoryRecord(const CString& historyFile, const CString& date,
                                           const CString& entryNumber, const CString& text)
{
    return AppendTextLine(historyFile, date + CString("\t") + entryNumber + CString("\t") + text);
}

BOOL CProtocolHandler::AppendTextLine(const CString& path, const CString& line)
{
    return WriteTextLines(path, {line}, TRUE);
}

BOOL CProtocolHandler::WriteTextLines(const CString& path, const std::vector<CString>& lines, BOOL append)
{
    CStdioFile file;
    const UINT mode = CFile::modeCreate | CFile::modeWrite | CFile::typeText | (append ? static_cast<UINT>(CFile::modeNoTruncate) : 0u);
    if (!file.Open(path, mode))
        return FALSE;
    try {
        if (append)
            file.SeekToEnd();
        for (const CString& line : lines)
            file.WriteString(line + CString("\n"));
        file.Close();
    } catch (CFileException* e) {
        e->Delete();
        file.Abort();
        return FALSE;
    }
    return TRUE;
}

CString CProtocolHandler::SuccessText() const
{
    switch (m_exchange.m_nChoice) {
    case 0: return CString("Αποστολή/Λήψη Απάντησης/Αρχείου Μεταβολών Π/Φ επιτυχής.");
    case 5: return CString("Αποστολή/Λήψη Απάντησης επιτυχής.");
    case 1: return CString("Λήψη ΜΟΝΟ Απάντησης επιτυχής.");
    case 2: return CString("Λήψη ΜΟΝΟ Μεταβολών Αρχείου Π/Φ επιτυχής.");
    case 3: return CString("Λήψη ΜΟΝΟ Ολόκληρου του Αρχείου Π/Φ επιτυχής.");
    case 4: return CString("Έλεγχος Διαθεσιμότητας επιτυχής.");
    default: return CString();
    }
}

CString CProtocolHandler::FailureText() const
{
    switch (m_exchange.m_nChoice) {
    case 0: return CString("Αποστολή/Λήψη Απάντησης/Αρχείου Μεταβολών Π/Φ ανεπιτυχής.");
    case 5: return CString("Αποστολή/Λήψη Απάντησης ανεπιτυχής.");
    case 1: return CString("Λήψη ΜΟΝΟ Απάντησης ανεπιτυχής.");
    case 2: return CString("Λήψη ΜΟΝΟ Μεταβολών Αρχείου Π/Φ ανεπιτυχής.");
    case 3: return CString("Λήψη ΜΟΝΟ Ολόκληρου του Αρχείου Π/Φ ανεπιτυχής.");
    case 4: return CString("Έλεγχος Διαθεσιμότητας ανεπιτυχής.");
    default: return CString();
    }
}

void CProtocolHandler::OnSuccess()
{
    m_link.AddHistoryRecord(Today(), m_exchange.m_strEntryNumber, SuccessText());
    m_link.EndExchange(1);
}

void CProtocolHandler::OnFailure(const CString& code, const CString& argument)
{
    if (!WriteErrorFile(code + CString(" ") + argument + CString("\n")))
        m_link.EndExchange(1);
    m_link.AddHistoryRecord(Today(), m_exchange.m_strEntryNumber,
                            FailureText() + CString(" ") + code + CString(" ") + argument);
    m_link.EndExchange(1);
}

void CProtocolHandler::OnPartialEnd(const CString& code, const CString& argument)
{
    const int choice = m_exchange.m_nChoice;
    if (choice == 2 || choice == 3)
        WriteErrorFile(code + CString(" ") + argument + CString("\n"));
    const CString text = choice == 2 || choice == 3 ? FailureText() : SuccessText();
    m_link.AddHistoryRecord(Today(), m_exchange.m_strEntryNumber, text + CString(" ") + code + CString(" ") + argument);
    m_link.EndExchange(1);
}
