// The client side of the order line to the supplier's OrderGate: one handler per exchange,
// fed one received line at a time on the connection thread, answering each with at most one
// line of its own.
//
// The connection socket (CControlSocket) owns a CProtocolHandler: its splitter hands every
// non-empty received line to ProcessReceivedLine (OEM bytes) or ProcessLine (text), and its
// SendLine is the handler's. Everything the handler needs of the connection, the thread and
// the windows goes through CProtocolLink, so the handler runs without sockets in tests.
//
// Invariants:
//  1. Replies leave as the formatted text plus CR LF, converted whole from the ANSI code page
//     to OEM (1253 -> 737); received lines are converted from OEM to ANSI before anything else.
//  2. Files are written in Windows-1253 text mode (CR LF). A received file is prepared empty
//     (an existing file is replaced atomically by the empty one) before it is asked for, and
//     every "GETLN" appends its argument and closes the file again.
//  3. A file name from the server ("MKFILE") is a bare name; separators, "..", a drive colon or
//     control characters make it a file that cannot be created.
//  4. Passwords and data lines never reach the trace: "PASS " and "ADDLN " replies and received
//     "GETLN" lines are masked.
//
// State machine (m_nState, also the number in "RETR %d %s" after "MKFILE"):
//   -1 start; 0 answer file ("RETR 0", "105" choices 0/5, after the availability dialog);
//   1 availability file ("105" choice 4); 2 pharmaceuticals changes ("GETF");
//   3 product-file changes ("GETPF"); 4 whole product file ("GETPF2");
//   5 answers file of mode 2 ("BESP1"/"RETR 5"); 6 examinations file ("BESP2"/"RETR 6");
//   7 version answer ("NEWVER"). Transitions: OnOpening (229), OnFileRequest (105),
//   OnFileComplete (809), OnParapharmCode (904-907).
#pragma once

#include "platform/mfc/String.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>
#include <string>
#include <vector>

class CStdioFile;

// The settings of one exchange, copied into the connection thread when the exchange starts,
// and the exchange's state.
struct CExchangeSettings {
    int m_nMode = 1;                 // 1 order exchange, 2 file for another caller, 3 closed with "BATE"
    int m_nSubCommand = 0;           // mode 2: 1 order file, 2 answers ("BESP1"), 3 examinations ("BESP2")
    CString m_strFileArgument;       // mode 2's file argument
    int m_nChoice = -1;              // the mode menu's operation, 0..6
    CString m_strUserName;           // "USERNAME"
    CString m_strPassword;           // "PWD" (clear, in memory only)
    CString m_strOrderFile;          // "PATHPARAGGEL"
    CString m_strAnswerFile;         // "PATHAPANTISI"
    CString m_strSiteUrl;            // "PATHSITE"
    CString m_strUpdatePublicKey;    // "UPDATEPUBKEY": base64 Ed25519 key of update packages
    int m_bParapharmChanges = 0;     // "ENERG_BTN1"
    int m_bParapharmWhole = 0;       // "ENERG_BTN2" (not read by the handler)
    int m_bPharmChanges = 0;         // "ENERG_BTN3"
    CString m_strEntryNumber;        // the calling application's entry number (application object)
    int m_nState = -1;
    int m_bAvailabilityConfirmed = 0;
    int m_bGreeted = 0;
};

// What the connection gives the handler. Runs on the connection thread.
class CProtocolLink {
public:
    virtual ~CProtocolLink() = default;
    // Sends the bytes whole on the connection; FALSE when the send failed.
    virtual BOOL SendBytes(const QByteArray& bytes) = 0;
    // Adds a successful send to the statistics (message 1227 with wParam 0).
    virtual void CountSent(int bytes) = 0;
    // Closes the connection (after a failed send).
    virtual void CloseConnection() = 0;
    // One trace line; the link adds "[<thread id>] " (CControlSocket::Trace).
    virtual void Trace(const CString& text) = 0;
    // One history record: date yyyymmdd, entry number, result text.
    virtual void AddHistoryRecord(const CString& date, const CString& entryNumber, const CString& text) = 0;
    // Ends the exchange: WM_QUIT with this exit code to the connection thread.
    virtual void EndExchange(int exitCode) = 0;
    // The availability dialog (CDlgEleDiath), modal, for the file at path: its m_nResult
    // (1 "Εκτέλεση", 0 "Άκυρο", 9 closed otherwise).
    virtual int ShowAvailabilityDialog(const CString& path) = 0;
    // The self-update run (CAutoUpdater::CheckForUpdate) against the site; its result code 0-7.
    // The default runs CAutoUpdater with the public key.
    virtual int CheckForUpdate(const CString& siteUrl, const CString& publicKey);
};

class CProtocolHandler {
public:
    // The error file that failures and missing connections are written to.
    static const CString kErrorFile; // "C:\ORDERDIALER_Err.txt"
    static const CString kLineAdded; // "801 Προστέθηκε 1 γραμμή στο αρχείο του Client."

    CProtocolHandler(CExchangeSettings& exchange, CProtocolLink& link);
    ~CProtocolHandler();
    CProtocolHandler(const CProtocolHandler&) = delete;
    CProtocolHandler& operator=(const CProtocolHandler&) = delete;

    // One received line as it came (737 bytes, without CR LF); empty lines are ignored.
    // The line is read before anything is handled: it may stand in a buffer that grows.
    void ProcessReceivedLine(QByteArrayView oemLine);
    // One received line, already converted to text (CControlSocket::ProcessLine).
    void ProcessLine(const CString& line);

    // Formats the reply printf-style, sends it with CR LF in OEM, traces it and counts it.
    // FALSE after a failed send: the connection is closed, "Could not send reply,
    // disconnected." traced and the exchange ended with exit code 1.
    template <typename... Args>
    BOOL SendLine(const char* format, const Args&... args)
    {
        return SendText(CString(tv::Format(QString::fromUtf8(format), args...)));
    }
    BOOL SendText(const CString& text);

    // The full path of the file "GETLN" lines go to (empty until one is prepared).
    CString ReceivePath() const { return m_strReceivePath; }

    // TRUE when a name from the server is a bare file name (see invariant 3).
    static BOOL IsBareFileName(const CString& name);
    // Rewrites the error file with one line ("\n" written as CR LF). FALSE when it cannot be
    // written (the old file then stays as it was).
    static BOOL WriteErrorFile(const CString& text);
    // Appends one history record (date TAB entry number TAB text, CR LF, Windows-1253) to the
    // history file, creating it when missing. FALSE when it cannot be opened or written.
    static BOOL AppendHistoryRecord(const CString& historyFile, const CString& date, const CString& entryNumber,
                                    const CString& text);
    // Appends the line and a line end to a text file (Windows-1253, CR LF), creating it when
    // missing. FALSE when it cannot be opened or written.
    static BOOL AppendTextLine(const CString& path, const CString& line);
    // Writes the lines, each with a line end, to a text file: appended to it (created when
    // missing) or replacing it. FALSE when it cannot be opened or written.
    static BOOL WriteTextLines(const CString& path, const std::vector<CString>& lines, BOOL append);
    // Today as yyyymmdd (the history record's date).
    static CString Today();
    // The program file's last-modification time as "yyyymmdd hh:mm:ss" read back through the
    // locale, as "NEWVER" sends it.
    static CString ProgramFileTime(const CString& programFile);

private:
    void OnOpening();
    void OnOpeningOrderMode1();
    void OnUploadLines(bool first);
    void OnFileRequest();
    void OnMadeFile(const CString& name);
    void OnDataLine(const CString& argument);
    // Appends one data line's ANSI bytes to the receive file and answers "801" (or "BYE").
    void AppendDataLine(QByteArrayView ansiBytes);
    // TRUE when the converted line is "GETLN " (any case) and its argument.
    static bool IsDataLine(QByteArrayView ansiLine);
    static constexpr qsizetype kDataLinePrefix = 6; // "GETLN "
    // Sends the reply's wire bytes and traces it (see SendText).
    BOOL SendReply(const QByteArray& bytes, const CString& trace);
    void OnFileComplete();
    void OnNewVersion();
    void OnParapharmCode();
    void OnSuccess();
    void OnFailure(const CString& code, const CString& argument);
    void OnPartialEnd(const CString& code, const CString& argument);

    // Prepares the receive file at path; FALSE when it cannot be created.
    BOOL PrepareReceiveFile(const CString& path);
    // Prepares the answer file (path in capitals), state 0 and "RETR 0 %s", or "BYE".
    void RequestAnswerFile();
    void ReportFileError(const CString& text);
    CString AnswerFolder(bool capitals) const;
    CString SuccessText() const;
    CString FailureText() const;

    CExchangeSettings& m_exchange;
    CProtocolLink& m_link;
    CString m_strReceivePath;
    // Closes the folder of the receive file (when one is open) and forgets the file's name.
    void CloseReceiveFolder();
    // The receive file on disk, resolved when it was prepared: its folder, held open (-1 when
    // it could not be opened), and its name there (then the full native path).
    int m_receiveFolder = -1;
    QByteArray m_receiveName;
    // Kept from line to line, so that a data line costs no allocation: the received line in
    // ANSI, and the bytes that go into the file.
    std::string m_ansiLine;
    std::string m_fileLine;
    std::unique_ptr<CStdioFile> m_orderFile;
};
