#include "tvframelib/core/IniFile.h"

#include "platform/win32/CodePage.h"
#include "tvframelib/core/CoreText.h"
#include "tvframelib/core/FileLayerBridge.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtDebug>

namespace {

// Lines this long or longer were where the file's reader used to stop.
constexpr qsizetype kLongLine = 2048;

} // namespace

CIniFile::CIniFile() = default;

CIniFile::CIniFile(CString iniPath) : m_path(std::move(iniPath)) {}

CIniFile::~CIniFile() = default;

void CIniFile::SetPath(CString newPath) { m_path = std::move(newPath); }

BOOL CIniFile::ReadFile()
{
    const QString native = tv::corefs::NativePath(m_path);
    if (native.isEmpty() || !QFileInfo::exists(native))
        return FALSE;
    QFile file(native);
    if (!file.open(QIODevice::ReadOnly)) {
        error = "Unable to open ini file.";
        return FALSE;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = "Unable to open ini file.";
        return FALSE;
    }
    const int longLine = MergeBytes(bytes);
    if (longLine > 0) {
        error.Format("Line %d of the ini file has 2048 characters or more; it was read whole.", longLine);
        qWarning("%s: %s", qPrintable(native), qPrintable(error.qt()));
    }
    return TRUE;
}

int CIniFile::MergeBytes(const QByteArray& raw)
{
    // Text mode: Ctrl-Z ends the file, CR LF reads as LF.
    qsizetype size = raw.indexOf('\x1A');
    if (size < 0)
        size = raw.size();
    int firstLong = 0;
    int lineNo = 0;
    CString keyname;
    qsizetype pos = 0;
    while (pos < size) {
        qsizetype eol = raw.indexOf('\n', pos);
        if (eol < 0 || eol > size)
            eol = size;
        qsizetype len = eol - pos;
        if (eol < size && len > 0 && raw[eol - 1] == '\r')
            --len;
        const CString line = FromAnsi(raw.constData() + pos, len);
        ++lineNo;
        pos = eol + 1;
        if (len >= kLongLine && firstLong == 0)
            firstLong = lineNo;
        if (line.IsEmpty())
            continue;
        if (line[0] == u'[' && line[line.GetLength() - 1] == u']') {
            keyname = line;
            keyname.TrimLeft(u'[');
            keyname.TrimRight(u']');
            continue;
        }
        const int eq = line.Find(u'=');
        if (eq < 0)
            continue; // not an entry: a line without "=" is left out
        SetValue(keyname, line.Left(eq), line.Mid(eq + 1), 1);
    }
    return firstLong;
}

QByteArray CIniFile::ToBytes() const
{
    QByteArray out;
    for (size_t k = 0; k < m_keys.size(); ++k) {
        const key& section = m_keys[k];
        if (section.names.empty())
            continue;
        out += '[' + ToAnsi(m_names[k]) + "]\n";
        for (size_t v = 0; v < section.names.size(); ++v)
            out += ToAnsi(section.names[v]) + '=' + ToAnsi(section.values[v]) + '\n';
        out += '\n';
    }
    // Text mode: every line feed is written as CR LF.
    out.replace("\n", "\r\n");
    return out;
}

void CIniFile::WriteFile()
{
    const QString native = tv::corefs::NativePath(m_path);
    if (native.isEmpty())
        return;
    QString why;
    if (!tv::corefs::WriteFileAtomic(native, ToBytes(), &why))
        qWarning("ini file %s was not written: %s", qPrintable(native), qPrintable(why));
}

void CIniFile::Reset()
{
    m_keys.clear();
    m_names.clear();
    m_keyIndex.clear();
    m_valueIndex.clear();
}

int CIniFile::GetNumKeys() const { return static_cast<int>(m_names.size()); }

int CIniFile::GetNumValues(CString keyname) const
{
    const int k = FindKey(keyname);
    return k < 0 ? -1 : static_cast<int>(m_keys[k].names.size());
}

CString CIniFile::GetValue(CString keyname, CString valuename, CString defValue)
{
    const int k = FindKey(keyname);
    if (k < 0) {
        error = "Unable to locate specified key.";
        return defValue;
    }
    const int v = FindValue(k, valuename);
    if (v < 0) {
        error = "Unable to locate specified value.";
        return defValue;
    }
    return m_keys[k].values[v];
}

int CIniFile::GetValueI(CString keyname, CString valuename, int defValue)
{
    CString def;
    def.Format("%d", defValue);
    return tv::core::Atoi(GetValue(keyname, valuename, def));
}

double CIniFile::GetValueF(CString keyname, CString valuename, double defValue)
{
    CString def;
    def.Format("%e", defValue);
    return tv::core::Atof(GetValue(keyname, valuename, def));
}

BOOL CIniFile::SetValue(CString keyname, CString valuename, CString value, int create)
{
    int k = FindKey(keyname);
    if (k < 0) {
        if (!create)
            return FALSE;
        k = static_cast<int>(m_keys.size());
        m_names.push_back(keyname);
        m_keys.emplace_back();
        m_valueIndex.emplace_back();
        m_keyIndex.insert(keyname.qt(), k);
    }
    int v = FindValue(k, valuename);
    if (v < 0) {
        if (!create)
            return FALSE;
        v = static_cast<int>(m_keys[k].names.size());
        m_keys[k].names.push_back(valuename);
        m_keys[k].values.emplace_back();
        m_valueIndex[k].insert(valuename.qt(), v);
    }
    m_keys[k].values[v] = value;
    return TRUE;
}

BOOL CIniFile::SetValueI(CString keyname, CString valuename, int value, int create)
{
    CString text;
    text.Format("%d", value);
    return SetValue(keyname, valuename, text, create);
}

BOOL CIniFile::SetValueF(CString keyname, CString valuename, double value, int create)
{
    CString text;
    text.Format("%e", value);
    return SetValue(keyname, valuename, text, create);
}

BOOL CIniFile::DeleteValue(CString keyname, CString valuename)
{
    const int k = FindKey(keyname);
    const int v = FindValue(k, valuename);
    if (v < 0)
        return FALSE;
    key& section = m_keys[k];
    m_valueIndex[k].remove(section.names[v].qt());
    section.names.erase(section.names.begin() + v);
    section.values.erase(section.values.begin() + v);
    Renumber(m_valueIndex[k], section.names, static_cast<size_t>(v));
    return TRUE;
}

BOOL CIniFile::DeleteKey(CString keyname)
{
    const int k = FindKey(keyname);
    if (k < 0)
        return FALSE;
    m_keyIndex.remove(m_names[k].qt());
    m_names.erase(m_names.begin() + k);
    m_keys.erase(m_keys.begin() + k);
    m_valueIndex.erase(m_valueIndex.begin() + k);
    Renumber(m_keyIndex, m_names, static_cast<size_t>(k));
    return TRUE;
}

int CIniFile::FindKey(const CString& keyname) const
{
    return m_keyIndex.value(keyname.qt(), -1);
}

int CIniFile::FindValue(int keynum, const CString& valuename) const
{
    if (keynum < 0)
        return -1;
    return m_valueIndex[static_cast<size_t>(keynum)].value(valuename.qt(), -1);
}

void CIniFile::Renumber(QHash<QString, int>& index, const std::vector<CString>& names, size_t from)
{
    for (size_t i = from; i < names.size(); ++i)
        index.insert(names[i].qt(), static_cast<int>(i));
}
