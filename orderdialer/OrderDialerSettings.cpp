// Settings file, program folder and command line of the order client.
#include "orderdialer/OrderDialerSettings.h"

#include "platform/dpapi/DataProtection.h"
#include "platform/mfc/Collections.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tvframelib/core/CoreText.h"
#include "tvframelib/core/IniFile.h"
#include "tvframelib/core/StringEx.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <utility>

const CString COrderDialerSettings::kDefaultDialUpUser = CString("tarvo");
const CString COrderDialerSettings::kDefaultDialUpPassword = CString("kolm");
const CString COrderDialerSettings::kDefaultConnection = CString("TARVO RAS");
const CString COrderDialerSettings::kDefaultServerPort = CString("10200");
const CString COrderDialerSettings::kDefaultSiteUrl = CString("http://localhost/tvrassite/");

namespace {

const CString kSectionName(COrderDialerSettings::kSection);

} // namespace

// ---------------------------------------------------------------------------------------------
// Program folder

CString COrderDialerPaths::ProgramFolder(const CString& programFile)
{
    CString folder = programFile;
    const int slash = folder.ReverseFind(u'\\');
    folder = slash >= 0 ? folder.Left(slash + 1) : CString();
    int cut = folder.Find(CString("Debug"));
    if (cut >= 0)
        folder = folder.Left(cut);
    cut = folder.Find(CString("Release"));
    if (cut >= 0)
        folder = folder.Left(cut);
    return folder;
}

CString COrderDialerPaths::ProgramName(const CString& programFile)
{
    CString name = programFile.Mid(programFile.ReverseFind(u'\\') + 1);
    const int dot = name.ReverseFind(u'.');
    return dot >= 0 ? name.Left(dot) : name;
}

CString COrderDialerPaths::IniPath(const CString& programFile)
{
    const CString folder = ProgramFolder(programFile);
    const CString name = ProgramName(programFile);
    if (!folder.IsEmpty() && folder.Right(1) == CString("\\"))
        return tv::Format("%s%s.ini", folder, name);
    return tv::Format("%s\\%s.ini", folder, name);
}

CString COrderDialerPaths::RunningProgramFile()
{
    return CString(tv::ProgramFile());
}

// ---------------------------------------------------------------------------------------------
// Settings file

BOOL COrderDialerSettings::Read(const CString& iniPath)
{
    m_error.Empty();
    if (!QFileInfo::exists(tv::NativePath(iniPath))) {
        m_error = tv::Format("settings file %s does not exist", iniPath);
        return FALSE;
    }
    CIniFile ini(iniPath);
    if (!ini.ReadFile()) {
        m_error = tv::Format("settings file %s cannot be read", iniPath);
        return FALSE;
    }
    ReadFrom(ini);
    return TRUE;
}

void COrderDialerSettings::ReadFrom(CIniFile& ini)
{
    const CString s = kSectionName;
    auto password = [&](const char* key, const CString& def, CString& unopened) {
        CString secret;
        QString why;
        const CString stored = ini.GetValue(s, CString(key), def);
        unopened.Empty();
        if (!tv::UnprotectSecret(stored, &secret, &why)) {
            m_error = tv::Format("%s cannot be read: %s", key, CString(why));
            unopened = stored;
        }
        return secret;
    };
    m_nConnectAdsl = ini.GetValueI(s, CString("CONNECT_ADSL"), 0);
    m_strDupUserName = ini.GetValue(s, CString("DUPUSERNAME"), kDefaultDialUpUser);
    m_strDupPassword = password("DUPPWD", kDefaultDialUpPassword, m_strDupPasswordUnopened);
    m_strConnection = ini.GetValue(s, CString("CONNECTION"), kDefaultConnection);
    m_nConnectionId = ini.GetValueI(s, CString("CONNECTIONID"), 0);
    m_strUserName = ini.GetValue(s, CString("USERNAME"), CString());
    m_strPassword = password("PWD", CString(), m_strPasswordUnopened);
    m_strServerIpAddress = ini.GetValue(s, CString("SERVERIPADDRESS"), CString());
    m_strServerPort = ini.GetValue(s, CString("SERVERPORT"), kDefaultServerPort);
    m_strPathParaggel = ini.GetValue(s, CString("PATHPARAGGEL"), CString());
    m_strPathApantisi = ini.GetValue(s, CString("PATHAPANTISI"), CString());
    m_strPathSite = ini.GetValue(s, CString("PATHSITE"), kDefaultSiteUrl);
    m_nEnergBtn1 = ini.GetValueI(s, CString("ENERG_BTN1"), 0);
    m_nEnergBtn2 = ini.GetValueI(s, CString("ENERG_BTN2"), 0);
    m_nEnergBtn3 = ini.GetValueI(s, CString("ENERG_BTN3"), 0);
    m_strUpdatePublicKey = ini.GetValue(s, CString("UPDATEPUBKEY"), CString());
}

BOOL COrderDialerSettings::SetKeysInFile(const QByteArray& file, const std::vector<std::pair<CString, CString>>& keys,
                                         QByteArray* result, CString* why)
{
    return CIniFile::SetValuesInText(file, kSectionName, keys, result, why);
}

BOOL COrderDialerSettings::Write(const CString& iniPath)
{
    m_error.Empty();
    QString why;
    // The stored form of a password: a text that could not be opened stays as it was while no
    // new password replaces it; a password is protected.
    const auto stored = [&why](const CString& secret, const CString& unopened, CString* text) {
        if (secret.IsEmpty() && !unopened.IsEmpty()) {
            *text = unopened;
            return true;
        }
        *text = tv::ProtectSecret(secret, &why);
        return secret.IsEmpty() || !text->IsEmpty();
    };
    CString dupPassword;
    CString password;
    if (!stored(m_strDupPassword, m_strDupPasswordUnopened, &dupPassword)
        || !stored(m_strPassword, m_strPasswordUnopened, &password)) {
        m_error = tv::Format("the passwords cannot be protected: %s", CString(why));
        return FALSE;
    }
    // The fifteen keys in the order they are written.
    const auto number = [](int value) { return CString(tv::Format("%d", value)); };
    const std::vector<std::pair<CString, CString>> keys = {
        {CString("CONNECT_ADSL"), number(m_nConnectAdsl)},
        {CString("DUPUSERNAME"), m_strDupUserName},
        {CString("DUPPWD"), dupPassword},
        {CString("CONNECTION"), m_strConnection},
        {CString("CONNECTIONID"), number(m_nConnectionId)},
        {CString("USERNAME"), m_strUserName},
        {CString("PWD"), password},
        {CString("SERVERIPADDRESS"), m_strServerIpAddress},
        {CString("SERVERPORT"), m_strServerPort},
        {CString("PATHPARAGGEL"), m_strPathParaggel},
        {CString("PATHAPANTISI"), m_strPathApantisi},
        {CString("PATHSITE"), m_strPathSite},
        {CString("ENERG_BTN1"), number(m_nEnergBtn1)},
        {CString("ENERG_BTN2"), number(m_nEnergBtn2)},
        {CString("ENERG_BTN3"), number(m_nEnergBtn3)},
    };
    const QString path = tv::NativePath(iniPath);
    const auto fail = [&](const QString& reason) {
        m_error = tv::Format("settings file %s cannot be written: %s", iniPath, CString(reason));
        return FALSE;
    };
    QFile file(path);
    QByteArray bytes;
    if (file.exists()) {
        // A read-only file stays as it is, as Windows refuses to replace it.
        if (const DWORD attributes = GetFileAttributes(iniPath);
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            return fail(QStringLiteral("the file is read-only"));
        if (!file.open(QIODevice::ReadOnly))
            return fail(file.errorString());
        bytes = file.readAll();
        file.close();
    }
    QByteArray updated;
    CString unreadable;
    if (!SetKeysInFile(bytes, keys, &updated, &unreadable))
        return fail(unreadable.qt());
    if (!tv::AtomicWriteFile(path, updated, &why))
        return fail(why);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Command line

COrderDialerCommandLine COrderDialerCommandLine::Parse(const CString& commandLine)
{
    CString text = commandLine;
    text.TrimRight(u' ');
    CStringList tokens;
    CStringEx::GetKoma(text, tokens, CString("~"));
    std::vector<CString> t;
    for (POSITION pos = tokens.GetHeadPosition(); pos != nullptr;)
        t.push_back(tokens.GetNext(pos));

    COrderDialerCommandLine result;
    const size_t count = t.size();
    if (count == 0 || count >= 7)
        return result;
    if (t[0] == CString("1") || t[0] == CString("2") || t[0] == CString("3"))
        result.m_nMode = tv::core::Atoi(t[0]);
    if (count == 1)
        return result;
    result.m_bUnattended = TRUE;
    if (count == 3 || count == 4)
        result.m_strEntryNumber = t[2];
    if (count == 4)
        result.m_bProductFileOnly = TRUE;
    if (count >= 5)
        result.m_nSubCommand = tv::core::Atoi(t[4]);
    if (count == 6)
        result.m_strFileArgument = t[5].GetLength() >= 2 ? t[5].Mid(1, t[5].GetLength() - 2) : CString();
    return result;
}
