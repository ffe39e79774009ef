// The order client's settings file, its program folder and its "~"-separated command line.
//
// The settings file is an INI file named after the program (".ini") in the program folder,
// section "ORDER_DIALER", fifteen keys read with their defaults and written back in the order
// of the table below. The built-in dial-up account, its "kolm" password and the update site
// address are defaults of their keys, nothing else. The public key that update packages are
// checked against (base64 of a 32-byte Ed25519 key) is the sixteenth key, "UPDATEPUBKEY": it
// is read, never written back (the supplier's installation puts it there).
//
// Invariants:
//  1. The two passwords ("DUPPWD", "PWD") are written only in the protected form "ENC1:..."
//     (platform/dpapi); a plain value is read as the password and written back protected.
//  2. A protected password that cannot be opened in this run (another user's key, a key file
//     whose rights the protection refuses, a damaged text) reads as empty, and its stored text
//     is kept and written back exactly as it was, unless a new password replaces it. So a run
//     under another account never erases the passwords of the file.
//  3. Writing sets the fifteen keys on the file's current contents (other sections, keys,
//     comments and spellings stay byte for byte) through CIniFile's own reading of the lines,
//     so every key written is the key Read reads back, and replaces the file atomically; a file
//     that cannot be written, or a value that could not be read back as it is, leaves the file
//     as it was.
//  4. Nothing here shows a window: failures are results, with an error text.
#pragma once

#include "platform/mfc/String.h"

#include <QtCore/QByteArray>

#include <utility>
#include <vector>

class CIniFile;

// Where the program and its files lie.
struct COrderDialerPaths {
    // The folder of a program file (Windows form), cut before the first "Debug" and then before
    // the first "Release" (case-sensitive); the drive and directory part, ending with "\".
    static CString ProgramFolder(const CString& programFile);
    // The file name without its extension.
    static CString ProgramName(const CString& programFile);
    // "%s\%s.ini" or "%s%s.ini" (folder already ends with "\").
    static CString IniPath(const CString& programFile);
    // The running program's file (tv::ProgramFile(), Windows form).
    static CString RunningProgramFile();
};

class COrderDialerSettings {
public:
    static constexpr char16_t kSection[] = u"ORDER_DIALER";

    // Defaults of the built-in values.
    static const CString kDefaultDialUpUser;   // "DUPUSERNAME"
    static const CString kDefaultDialUpPassword; // "DUPPWD": "kolm"
    static const CString kDefaultConnection;   // "CONNECTION"
    static const CString kDefaultServerPort;   // "SERVERPORT": "10200"
    static const CString kDefaultSiteUrl;      // "PATHSITE"

    int m_nConnectAdsl = 0;
    CString m_strDupUserName = kDefaultDialUpUser;
    CString m_strDupPassword = kDefaultDialUpPassword;
    CString m_strConnection = kDefaultConnection;
    int m_nConnectionId = 0;
    CString m_strUserName;
    CString m_strPassword;
    CString m_strServerIpAddress;
    CString m_strServerPort = kDefaultServerPort;
    CString m_strPathParaggel;
    CString m_strPathApantisi;
    CString m_strPathSite = kDefaultSiteUrl;
    int m_nEnergBtn1 = 0;
    int m_nEnergBtn2 = 0;
    int m_nEnergBtn3 = 0;
    CString m_strUpdatePublicKey; // "UPDATEPUBKEY", empty: no package passes the check
    // The stored texts of the passwords that could not be opened (2); empty when they were read.
    // Write writes such a text back while its password is empty; clearing it lets an empty
    // password replace it.
    CString m_strDupPasswordUnopened;
    CString m_strPasswordUnopened;

    // Reads the file. FALSE when it does not exist or cannot be read (the program then does not
    // run); missing keys keep their defaults. A protected password that cannot be opened is
    // taken as empty, its stored text kept (2) and named in LastError() (the file is still
    // read: TRUE).
    BOOL Read(const CString& iniPath);
    // Reads the keys from an INI object already read.
    void ReadFrom(CIniFile& ini);
    // Sets the fifteen keys (creating missing ones, the passwords protected or kept as they were
    // stored, 2) on the file's current contents and replaces the file atomically. FALSE when a
    // password cannot be protected, a value cannot be written so that it reads back (a line
    // break, a character Windows-1253 lacks), or the file is read-only or cannot be replaced;
    // the file then stays as it was and LastError() says why.
    BOOL Write(const CString& iniPath);
    // Sets the keys in the section "ORDER_DIALER" of the file's bytes (Windows-1253, CR LF) as
    // CIniFile::SetValuesInText does: the line Read takes for a key keeps its place and only its
    // value changes, missing keys follow the section's last key, a missing section is added at
    // the end; every other byte stays. FALSE (and *why) when a key cannot be read back as given.
    static BOOL SetKeysInFile(const QByteArray& file, const std::vector<std::pair<CString, CString>>& keys,
                              QByteArray* result, CString* why = nullptr);

    CString LastError() const { return m_error; }

private:
    CString m_error;
};

// The start values of the "~" command line: which tokens give what.
struct COrderDialerCommandLine {
    int m_nMode = 1;
    BOOL m_bUnattended = FALSE;
    CString m_strEntryNumber;
    BOOL m_bProductFileOnly = FALSE;
    int m_nSubCommand = 0;
    CString m_strFileArgument;

    // Splits the text after the program name (trailing blanks removed) at every "~" and fills
    // the values by the number of tokens; 0 or 7+ tokens give the interactive mode-1 start.
    static COrderDialerCommandLine Parse(const CString& commandLine);
};
