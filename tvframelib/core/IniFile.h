// CIniFile: the sections ("keys") and entries ("values") of one INI file, held in memory, read
// from the file at its path and written back whole.
//
// Invariants:
//  1. m_keys and m_names always have the same length; within a key, vNames[i] names values[i].
//  2. No two keys share a name and no two values of one key share a name; names compare exactly
//     (case-sensitive) and nothing is ever trimmed.
//  3. Order is that of creation (reading adds in the order of the file) and is kept on writing.
//  4. The file's bytes are Windows-1253 text with CR LF line ends; they are decoded so that a read
//     followed by a write gives back the same bytes for every line the format holds.
//  5. Nothing reaches the disk before WriteFile; WriteFile replaces the file atomically.
//  6. m_keyIndex maps every key name to its index in m_keys, and m_valueIndex[k] every value
//     name of key k to its index, so look-ups cost the same for the first entry and the last;
//     an erase renumbers the entries behind it.
//  7. One reading of a file's lines, ScanText, serves both ReadFile and SetValuesInText, so a
//     value set in a file's text is the value ReadFile reads back from it: a line is a key line
//     when its first character is "[" and its last "]" (the key named without any of them),
//     any other line holding "=" is a value of the current key (the lines before the first
//     key line belong to the key named ""), the last value of a name wins over every line of
//     its key, a key written twice continues the first, and nothing is trimmed or folded.
#pragma once

#include "platform/mfc/String.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <utility>
#include <vector>

class CIniFile {
public:
    // One section: its values and their names, at the same index.
    struct key {
        std::vector<CString> values;
        std::vector<CString> names;
    };

    // One line of a file's text as ReadFile takes it; offsets are byte offsets into the text.
    struct Line {
        enum Kind { Skipped, Heading, Entry };
        Kind kind = Skipped;   // Skipped: an empty line or one without "=" that names no key
        qsizetype begin = 0;   // its first byte
        qsizetype end = 0;     // the byte after its text (its CR LF or LF excluded)
        qsizetype next = 0;    // the first byte of the next line
        CString keyname;       // Heading: the key it names; otherwise the key it lies in
        CString valuename;     // Entry: the text before the first "="
        CString value;         // Entry: the text after it
        qsizetype valueBegin = 0; // Entry: the first byte of the value text
    };

    CIniFile();
    explicit CIniFile(CString iniPath);
    virtual ~CIniFile();

    // Stores the path; the contents in memory stay.
    void SetPath(CString newPath);
    CString GetPath() const { return m_path; }

    // Merges the file at the path into memory. FALSE when the file does not exist (error text
    // unchanged) or cannot be opened ("Unable to open ini file."). A line of 2048 characters or
    // more is read whole; the error text then names the first such line, and TRUE is returned.
    BOOL ReadFile();
    // Replaces the file at the path with the contents, sections without values left out. When
    // the file cannot be written it is left as it was and nothing is reported.
    void WriteFile();
    // Removes every key and value; path and error text stay.
    void Reset();

    int GetNumKeys() const;
    // Number of values of the key; -1 when there is no such key.
    int GetNumValues(CString keyname) const;

    // The stored text; `defValue` when the key or value is missing (the error text then says so).
    CString GetValue(CString keyname, CString valuename, CString defValue = CString());
    // GetValue through "%d"/atoi and "%e"/atof: a text without a leading number gives 0.
    int GetValueI(CString keyname, CString valuename, int defValue = 0);
    double GetValueF(CString keyname, CString valuename, double defValue = 0.0);

    // Stores the text. With `create` zero, a missing key or value gives FALSE and no change;
    // otherwise it is appended. TRUE when stored.
    BOOL SetValue(CString key, CString valuename, CString value, int create = 1);
    BOOL SetValueI(CString key, CString valuename, int value, int create = 1);
    BOOL SetValueF(CString key, CString valuename, double value, int create = 1);

    // FALSE when the key (or the value) is missing.
    BOOL DeleteValue(CString keyname, CString valuename);
    BOOL DeleteKey(CString keyname);

    // The text of the last failure of GetValue or ReadFile (never cleared by a success).
    CString error;

    // The lines of a file's bytes as ReadFile reads them (7): text mode, so Ctrl-Z ends the
    // text and a line ends at LF with the CR before it dropped; each line is Windows-1253, one
    // character per byte. `textEnd` (optional) gets the offset where the text ends (the Ctrl-Z,
    // else the size).
    static std::vector<Line> ScanText(const QByteArray& bytes, qsizetype* textEnd = nullptr);
    // Sets values of one key in a file's bytes, so that ReadFile of `*result` reads exactly these
    // values, and leaves every other byte as it was: the line ReadFile takes for a value (the
    // last of its name over every key line of that key) keeps its place and its name and gets the
    // new text; a missing value goes after the key's last value line (or its last key line); a
    // missing key goes at the end of the text (before a Ctrl-Z), as WriteFile writes a key, with
    // an empty line after it. New lines end in CR LF. A name given twice takes its last text.
    // FALSE, `*result` untouched and `*why` naming the name, when a name or text cannot be read
    // back as given: CR, LF, Ctrl-Z or NUL in it, a character Windows-1253 lacks, "=" in a value
    // name, a key name starting with "[" or ending with "]", or a value line that would read as
    // a key line ("[name=...]").
    static BOOL SetValuesInText(const QByteArray& bytes, const CString& keyname,
                                const std::vector<std::pair<CString, CString>>& values, QByteArray* result,
                                CString* why = nullptr);

private:
    // The contents as WriteFile writes them (CR LF, Windows-1253).
    QByteArray ToBytes() const;
    // Merges the text of a file (its raw bytes) as ReadFile does. Returns the 1-based number of
    // the first line of 2048 characters or more, 0 when there is none.
    int MergeBytes(const QByteArray& bytes);
    // A value line as the file holds it: name "=" text, in Windows-1253, without its line end.
    static QByteArray EntryBytes(const CString& valuename, const CString& value);
    int FindKey(const CString& keyname) const;
    int FindValue(int keynum, const CString& valuename) const;
    // Renumbers the index entries of `names` from position `from` on (after an erase).
    static void Renumber(QHash<QString, int>& index, const std::vector<CString>& names, size_t from);

    CString m_path;
    std::vector<key> m_keys;
    std::vector<CString> m_names;
    QHash<QString, int> m_keyIndex;
    std::vector<QHash<QString, int>> m_valueIndex;
};
