// Settings file, program folder and command line of the order client.
#include "orderdialer/OrderDialerSettings.h"

#include "platform/dpapi/DataProtection.h"
#include "platform/mfc/Collections.h"
#include "platform/win32/Path.h"
#include "tvframelib/core/CoreText.h"
#include "tvframelib/core/IniFile.h"
#include "tvframelib/core/StringEx.h"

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
    auto password = [&](const char* key, const CString& def) {
        CString secret;
        QString why;
        if (!tv::UnprotectSecret(ini.GetValue(s, CString(key), def), &secret, &why))
            m_error = tv::Format("%s cannot be read: %s", key, CString(why));
        return secret;
    };
    m_nConnectAdsl = ini.GetValueI(s, CString("CONNECT_ADSL"), 0);
    m_strDupUserName = ini.GetValue(s, CString("DUPUSERNAME"), kDefaultDialUpUser);
    m_strDupPassword = password("DUPPWD", kDefaultDialUpPassword);
    m_strConnection = ini.GetValue(s, CString("CONNECTION"), kDefaultConnection);
    m_nConnectionId = ini.GetValueI(s, CString("CONNECTIONID"), 0);
    m_strUserName = ini.GetValue(s, CString("USERNAME"), CString());
    m_strPassword = password("PWD", CString());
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

BOOL COrderDialerSettings::Write(const CString& iniPath)
{
    m_error.Empty();
    QString why;
    const CString dupPassword = tv::ProtectSecret(m_strDupPassword, &why);
    const CString password = dupPassword.IsEmpty() && !m_strDupPassword.IsEmpty() ? CString()
                                                                                   : tv::ProtectSecret(m_strPassword, &why);
    if ((dupPassword.IsEmpty() && !m_strDupPassword.IsEmpty()) || (password.IsEmpty() && !m_strPassword.IsEmpty())) {
        m_error = tv::Format("the passwords cannot be protected: %s", CString(why));
        return FALSE;
    }
    // The fifteen keys in the order they are written.
    const auto number = [](int value) { return tv::Format("%d", value); };
    const std::pair<const char*, CString> values[] = {
        {"CONNECT_ADSL", number(m_nConnectAdsl)},
        {"DUPUSERNAME", m_strDupUserName},
        {"DUPPWD", dupPassword},
        {"CONNECTION", m_strConnection},
        {"CONNECTIONID", number(m_nConnectionId)},
        {"USERNAME", m_strUserName},
        {"PWD", password},
        {"SERVERIPADDRESS", m_strServerIpAddress},
        {"SERVERPORT", m_strServerPort},
        {"PATHPARAGGEL", m_strPathParaggel},
        {"PATHAPANTISI", m_strPathApantisi},
        {"PATHSITE", m_strPathSite},
        {"ENERG_BTN1", number(m_nEnergBtn1)},
        {"ENERG_BTN2", number(m_nEnergBtn2)},
        {"ENERG_BTN3", number(m_nEnergBtn3)},
    };
    CIniFile ini(iniPath);
    ini.ReadFile();
    const CString s = kSectionName;
    for (const auto& [key, value] : values)
        ini.SetValue(s, CString(key), value, 1);
    ini.WriteFile();
    // WriteFile reports nothing: the file must now hold every value that was set. A protected
    // password is new text on each write, so an old file that happens to match is told apart.
    CIniFile check(iniPath);
    bool written = check.ReadFile();
    for (const auto& [key, value] : values)
        written = written && check.GetValue(s, CString(key), CString("\x01")) == value;
    if (!written) {
        m_error = tv::Format("settings file %s cannot be written", iniPath);
        return FALSE;
    }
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
