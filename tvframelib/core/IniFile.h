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
#pragma once

#include "platform/mfc/String.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <vector>

class CIniFile {
public:
    // One section: its values and their names, at the same index.
    struct key {
        std::vector<CString> values;
        std::vector<CString> names;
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

private:
    // The contents as WriteFile writes them (CR LF, Windows-1253).
    QByteArray ToBytes() const;
    // Merges the text of a file (its raw bytes) as ReadFile does. Returns the 1-based number of
    // the first line of 2048 characters or more, 0 when there is none.
    int MergeBytes(const QByteArray& bytes);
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
