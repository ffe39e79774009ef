/*
 * Keeps the keys and values of an ini file in memory, and can also change values directly in a
 * file's bytes. ReadFile passes the bytes through MergeBytes and ScanText to SetValue; WriteFile
 * saves what ToBytes builds from memory, so lines that are not values are lost there.
 * SetValuesInText works on the bytes alone and leaves the other lines as they were. m_names,
 * m_keys and m_valueIndex run in parallel by key number, and m_keyIndex maps a name to that
 * number, so whatever adds or removes a key must change all four.
 */
#include "tvframelib/core/IniFile.h"

#include "platform/win32/CodePage.h"
#include "tvframelib/core/CoreText.h"
#include "tvframelib/core/FileLayerBridge.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtDebug>

#include <algorithm>

namespace {

// Lines this long or longer were where the file's reader used to stop.
constexpr qsizetype kLongLine = 2048;

} // namespace

CIniFile::CIniFile() = default;

// Only stores the path; nothing is read until ReadFile is called.
CIniFile::CIniFile(CString iniPath) : m_path(std::move(iniPath)) {}

CIniFile::~CIniFile() = default;

// Values already in memory stay, so a WriteFile after this saves them under the new path.
void CIniFile::SetPath(CString newPath) { m_path = std::move(newPath); }

// Merges into what is already in memory: a value in the file replaces one of the same key and
// name, and the others remain. Call Reset first to hold the file's content alone.
BOOL CIniFile::ReadFile()
{
    const QString native = tv::corefs::NativePath(m_path);
    // A missing file returns FALSE without touching `error`, unlike one that exists but cannot be
    // read.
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
    // A long line is only a warning: `error` is filled although the result is TRUE.
    if (longLine > 0) {
        error.Format("Line %d of the ini file has 2048 characters or more; it was read whole.", longLine);
        qWarning("%s: %s", qPrintable(native), qPrintable(error.qt()));
    }
    return TRUE;
}

// Splits the bytes into lines with their offsets, so that SetValuesInText can edit in place. `end`
// excludes the line break and `next` is where the following line starts. For "a=1\r\n" at offset
// 0, end is 3, next is 5 and valueBegin is 2.
std::vector<CIniFile::Line> CIniFile::ScanText(const QByteArray& raw, qsizetype* textEnd)
{
    // Text mode: Ctrl-Z ends the file, CR LF reads as LF.
    qsizetype size = raw.indexOf('\x1A');
    if (size < 0)
        size = raw.size();
    if (textEnd)
        *textEnd = size;
    std::vector<Line> lines;
    CString keyname;
    qsizetype pos = 0;
    while (pos < size) {
        qsizetype eol = raw.indexOf('\n', pos);
        if (eol < 0 || eol > size)
            eol = size;
        qsizetype len = eol - pos;
        // A CR is dropped only before an LF; one at the very end of the text stays part of the
        // line.
        if (eol < size && len > 0 && raw[eol - 1] == '\r')
            --len;
        Line line;
        line.begin = pos;
        line.end = pos + len;
        line.next = eol < size ? eol + 1 : size;
        pos = line.next;
        // Every byte of the page is one character, so character offsets are byte offsets.
        const CString text = FromAnsi(raw.constData() + line.begin, len);
        // Tested before the "=" search, so "[a=b]" is a key line. The trims remove repeated
        // brackets too: "[[a]]" gives the key "a".
        if (!text.IsEmpty() && text[0] == u'[' && text[text.GetLength() - 1] == u']') {
            keyname = text;
            keyname.TrimLeft(u'[');
            keyname.TrimRight(u']');
            line.kind = Line::Heading;
        } else if (const int eq = text.Find(u'='); eq >= 0) {
            // The first "=" splits the line and blanks are kept: "a = b=c" gives the name "a " and
            // the value " b=c".
            line.kind = Line::Entry;
            line.valuename = text.Left(eq);
            line.value = text.Mid(eq + 1);
            line.valueBegin = line.begin + eq + 1;
        }
        // A key line carries its own new name, and lines before the first key line carry an empty
        // one.
        line.keyname = keyname;
        lines.push_back(std::move(line));
    }
    return lines;
}

// Returns the number, counted from 1, of the first long line, or 0 if there is none. When a name
// repeats within a key, the later line wins but the value keeps its first position. A key line
// with no values under it creates no key.
int CIniFile::MergeBytes(const QByteArray& raw)
{
    int firstLong = 0;
    int lineNo = 0;
    for (const Line& line : ScanText(raw)) {
        ++lineNo;
        if (line.end - line.begin >= kLongLine && firstLong == 0)
            firstLong = lineNo;
        // Lines without "=" are outside the format and left out.
        if (line.kind == Line::Entry)
            SetValue(line.keyname, line.valuename, line.value, 1);
    }
    return firstLong;
}

// Nothing is escaped, so text that must survive a reread has to pass UnreadableEntry first.
QByteArray CIniFile::EntryBytes(const CString& valuename, const CString& value)
{
    return ToAnsi(valuename) + '=' + ToAnsi(value);
}

namespace {

// Why a name or text would not be read back as given from a line of the file; empty when it
// would be.
CString Unreadable(const CString& what, const CString& text)
{
    // Each of these would end the line or the text early, or not survive as part of a value.
    for (int i = 0; i < text.GetLength(); ++i) {
        const TCHAR c = text[i];
        if (c == u'\r' || c == u'\n' || c == u'\x1A' || c == 0)
            return tv::Format("%s holds a line break, Ctrl-Z or NUL", what);
    }
    // A character without a byte in the code page cannot come back equal from the round trip.
    if (FromAnsi(ToAnsi(text)) != text)
        return tv::Format("%s holds a character that Windows-1253 cannot write", what);
    return CString();
}

CString UnreadableEntry(const CString& keyname, const CString& valuename, const CString& value)
{
    const CString name = tv::Format("value \"%s\" of key \"%s\"", valuename, keyname);
    CString why = Unreadable(name, valuename);
    if (why.IsEmpty())
        why = Unreadable(name, value);
    if (why.IsEmpty() && valuename.Find(u'=') >= 0)
        why = tv::Format("%s: the name holds \"=\"", name);
    // The name "[a" with the value "b]" would make the line "[a=b]", which ScanText takes for a
    // key line.
    if (why.IsEmpty() && valuename.Left(1) == CString("[") && value.Right(1) == CString("]"))
        why = tv::Format("%s: the line would read as a key line", name);
    return why;
}

} // namespace

// Checks the key and every value before editing, so on failure `*result` is untouched and `why`,
// which may be null, gets the reason. The edits are collected as offsets into `bytes` and applied
// to a copy.
BOOL CIniFile::SetValuesInText(const QByteArray& bytes, const CString& keyname,
                               const std::vector<std::pair<CString, CString>>& values, QByteArray* result,
                               CString* why)
{
    const auto fail = [why](const CString& reason) {
        if (why)
            *why = reason;
        return FALSE;
    };
    CString reason = Unreadable(tv::Format("key \"%s\"", keyname), keyname);
    // ScanText trims these brackets, so a key "[a" would be read back as "a".
    if (reason.IsEmpty() && (keyname.Left(1) == CString("[") || keyname.Right(1) == CString("]")))
        reason = tv::Format("key \"%s\" starts with \"[\" or ends with \"]\"", keyname);
    if (!reason.IsEmpty())
        return fail(reason);
    // The values in order of their first mention, each with its last text.
    std::vector<std::pair<CString, CString>> wanted;
    for (const auto& entry : values) {
        if (reason = UnreadableEntry(keyname, entry.first, entry.second); !reason.IsEmpty())
            return fail(reason);
        // Leaves one entry per name, so no value is edited or added twice: a=1, b=2, a=3 becomes
        // a=3, b=2.
        const auto same = std::find_if(wanted.begin(), wanted.end(), [&](const auto& w) { return w.first == entry.first; });
        if (same != wanted.end())
            same->second = entry.second;
        else
            wanted.push_back(entry);
    }

    qsizetype textEnd = 0;
    const std::vector<Line> lines = ScanText(bytes, &textEnd);
    // The last line of the key: its last value line, else its last key line.
    const Line* last = nullptr;
    for (const Line& line : lines) {
        if (line.keyname != keyname || line.kind == Line::Skipped)
            continue;
        // A value line always takes over, a key line only while no value line was found. If the
        // key's heading is repeated further down without values, new lines still go after the
        // existing values.
        if (line.kind == Line::Entry || last == nullptr || last->kind == Line::Heading)
            last = &line;
    }
    struct Edit {
        qsizetype at;
        qsizetype length; // bytes replaced
        QByteArray text;
    };
    std::vector<Edit> edits;
    QByteArray missing; // value lines, each ended by CR LF
    for (const auto& entry : wanted) {
        // Searches from the back because the last of several equal names is the one MergeBytes
        // keeps.
        const auto found = std::find_if(lines.rbegin(), lines.rend(), [&](const Line& line) {
            return line.kind == Line::Entry && line.keyname == keyname && line.valuename == entry.first;
        });
        if (found != lines.rend())
            edits.push_back({found->valueBegin, found->end - found->valueBegin, ToAnsi(entry.second)});
        else
            missing += EntryBytes(entry.first, entry.second) + "\r\n";
    }
    if (!missing.isEmpty() && last != nullptr) {
        // If the line has a line break, the new lines start right after it. Otherwise the break
        // goes in front and the final one is cut: adding y=2 to "[A]\nx=1" gives
        // "[A]\nx=1\r\ny=2".
        if (last->next > last->end)
            edits.push_back({last->next, 0, missing});
        else // the text ends on this line
            edits.push_back({last->end, 0, "\r\n" + missing.chopped(2)});
    } else if (!missing.isEmpty()) {
        QByteArray section;
        if (textEnd > 0 && bytes[textEnd - 1] != '\n')
            section += "\r\n";
        section += '[' + ToAnsi(keyname) + "]\r\n" + missing + "\r\n";
        // textEnd lies before a Ctrl-Z, if there is one; a section placed after it would never be
        // read.
        edits.push_back({textEnd, 0, section});
    }
    // From the back, so that the offsets of the edits still to come stay valid; an insertion at
    // the end of a replaced text goes after it.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at > b.at; });
    QByteArray out = bytes;
    for (const Edit& edit : edits)
        out.replace(edit.at, edit.length, edit.text);
    *result = out;
    return TRUE;
}

// Writes keys and values in memory order, with a blank line after each key: key A with x=1 becomes
// "[A]\r\nx=1\r\n\r\n". A key without values is left out, so one emptied by DeleteValue is gone
// after the next read into an empty object.
QByteArray CIniFile::ToBytes() const
{
    QByteArray out;
    for (size_t k = 0; k < m_keys.size(); ++k) {
        const key& section = m_keys[k];
        if (section.names.empty())
            continue;
        out += '[' + ToAnsi(m_names[k]) + "]\n";
        for (size_t v = 0; v < section.names.size(); ++v)
            out += EntryBytes(section.names[v], section.values[v]) + '\n';
        out += '\n';
    }
    // Text mode: every line feed is written as CR LF.
    out.replace("\n", "\r\n");
    return out;
}

// A failure goes to the log only; `error` is not set and the caller gets no result. An empty
// native path writes nothing.
void CIniFile::WriteFile()
{
    const QString native = tv::corefs::NativePath(m_path);
    if (native.isEmpty())
        return;
    QString why;
    if (!tv::corefs::WriteFileAtomic(native, ToBytes(), &why))
        qWarning("ini file %s was not written: %s", qPrintable(native), qPrintable(why));
}

// Empties the four containers together; the path and `error` stay.
void CIniFile::Reset()
{
    m_keys.clear();
    m_names.clear();
    m_keyIndex.clear();
    m_valueIndex.clear();
}

int CIniFile::GetNumKeys() const { return static_cast<int>(m_names.size()); }

// Gives -1 for an unknown key, as distinct from 0 for a key whose values were all deleted.
int CIniFile::GetNumValues(CString keyname) const
{
    const int k = FindKey(keyname);
    return k < 0 ? -1 : static_cast<int>(m_keys[k].names.size());
}

// `error` is set on a miss but not cleared on a hit, so an old message does not mean that this
// call failed.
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

// The default travels as text through the same parsing. It serves only a missing key or value; a
// text that is present is parsed whatever it holds.
int CIniFile::GetValueI(CString keyname, CString valuename, int defValue)
{
    CString def;
    def.Format("%d", defValue);
    return tv::core::Atoi(GetValue(keyname, valuename, def));
}

double CIniFile::GetValueF(CString keyname, CString valuename, double defValue)
{
    CString def;
    // "%e" keeps six decimals, so a default of 0.123456789 comes back as 0.1234568.
    def.Format("%e", defValue);
    return tv::core::Atof(GetValue(keyname, valuename, def));
}

// With `create` 0 only an existing value changes, and FALSE means that the key or the value was
// missing.
BOOL CIniFile::SetValue(CString keyname, CString valuename, CString value, int create)
{
    int k = FindKey(keyname);
    if (k < 0) {
        if (!create)
            return FALSE;
        // The new number is the size before the push, and all four containers grow here to stay in
        // step.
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
    // Stores seven significant digits: 1234567.89 is kept as "1.234568e+06".
    text.Format("%e", value);
    return SetValue(keyname, valuename, text, create);
}

BOOL CIniFile::DeleteValue(CString keyname, CString valuename)
{
    const int k = FindKey(keyname);
    // FindValue answers -1 for key -1, so the one test below covers a missing key as well.
    const int v = FindValue(k, valuename);
    if (v < 0)
        return FALSE;
    key& section = m_keys[k];
    // Done before the erase, while names[v] still holds the deleted name. Later values then move
    // down one: after deleting b from a, b, c, Renumber changes c from 2 to 1.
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
    // Only the key numbers shift; positions inside each remaining value index are still right,
    // since those move along with their keys.
    Renumber(m_keyIndex, m_names, static_cast<size_t>(k));
    return TRUE;
}

// The match is exact, including case: "Main" and "main" are two keys.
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

// Rewrites the positions from `from` on; insert replaces the old number of a name. The removed
// name must already be out of the index, since this does not delete entries.
void CIniFile::Renumber(QHash<QString, int>& index, const std::vector<CString>& names, size_t from)
{
    for (size_t i = from; i < names.size(); ++i)
        index.insert(names[i].qt(), static_cast<int>(i));
}
