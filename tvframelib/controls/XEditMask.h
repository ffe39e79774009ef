// The edit mask of the masked edit: the mask language, its compilation and syntax check, the
// element model, and the conversions between display text, typed input, numbers and dates.
//
// A mask is a short text that fixes, position by position, what the field shows and what may
// be typed where, plus "@" function codes for number, date, time, case, keyboard language
// and the browse button. It compiles into one CMaskData element per shown character.
//
//  1. The display text is the concatenation of the elements' characters; the typed input is
//     the characters of the input elements in order (placeholders included).
//  2. Positions are element indexes; the caret stands before the element with its index.
//     The mask length is the element count, 0 when there is no mask.
//  3. Every character an input element takes has been through PreProcessChar (case and
//     keyboard language) and is one the element accepts, or the placeholder.
//  4. A rejected mask leaves no elements; flags read before the fault stay in force.
//  5. The engine never touches a window: the edit shows ShowMask() after each change.
#pragma once

#include "tvframelib/controls/ControlMessages.h"

#include "platform/mfc/Object.h"
#include "platform/mfc/String.h"
#include "platform/mfc/OleDateTime.h"

#include <vector>

// Element types (CMaskData::m_nType).
enum EMaskType {
    MT_DECIMAL = 0,
    MT_THOUSAND = 1,
    MT_TIMESEP = 2,
    MT_HOUR = 3,
    MT_MINUTE = 4,
    MT_SECOND = 5,
    MT_DATESEP = 6,
    MT_DAY = 7,
    MT_MONTH = 8,
    MT_YEAR = 9,
    MT_LETTER = 10,
    MT_ALNUM = 11,
    MT_ANY = 12,
    MT_DIGIT = 13,
    MT_DIGITSIGN = 14,
    MT_LITERAL = 15,
};

// One element of a compiled mask.
class CMaskData : public CObject {
    DECLARE_DYNAMIC(CMaskData)

public:
    CMaskData() = default;
    CMaskData(const CMaskData& other) : CObject() { *this = other; }
    CMaskData& operator=(const CMaskData& other);

    // TRUE for the elements that take typed characters.
    BOOL IsInputData() const;
    // TRUE when the element accepts `ch` (before processing).
    BOOL IsValidInput(TCHAR ch) const;
    // `ch` upper-cased (flag 0x2), then converted Latin to Greek (0x8) or Greek to Latin (0x100).
    TCHAR PreProcessChar(TCHAR ch) const;
    static BOOL IsSpecial(TCHAR ch, const CString& set) { return set.Find(ch) >= 0; }

    DWORD m_dwFlags = 0;
    int m_nType = MT_LITERAL;
    TCHAR m_chData = u' ';
};

namespace tv::mask {
// A digit: a character that is alphanumeric but not a letter.
bool IsDigitChar(TCHAR ch);
bool IsLetterChar(TCHAR ch);
} // namespace tv::mask

class CXEditMask {
public:
    CXEditMask();

    // ---- compilation --------------------------------------------------------------------------
    // Deletes the elements and compiles `mask`; FALSE (no elements) when the check fails. A mask
    // of function codes alone passes and makes no elements.
    BOOL Compile(const CString& mask);
    BOOL SyntaxCheck(const CString& mask);
    void PrepareMask(const CString& workMask);
    CString UpdateMask(const CString& mask) const;
    CString GetDateMask() const;
    static CString GetTimeMask() { return CString("HH:mm"); }
    void DeleteMask();

    // ---- what the mask is -----------------------------------------------------------------------
    int GetLength() const { return static_cast<int>(m_elements.size()); }
    bool HasMask() const { return !m_elements.empty(); }
    const CMaskData& Element(int p) const { return m_elements[static_cast<size_t>(p)]; }
    BOOL IsInputData(int p) const { return p >= 0 && p < GetLength() && Element(p).IsInputData(); }
    bool IsNumeric() const { return (m_dwMask & XMF_NUMERIC) != 0; }
    bool IsDate() const { return (m_dwMask & XMF_DATE) != 0; }
    bool IsTime() const { return (m_dwMask & XMF_TIME) != 0; }
    CString GetMask() const;
    CString ShowMask() const;
    // The browse value of the last browse code read (0 none).
    DWORD GetBrowseValue() const { return m_dwBrowse; }

    // ---- input --------------------------------------------------------------------------------
    CString GetInputData() const;
    // `text` read against the mask layout: the characters at non-input positions dropped.
    CString GetInputData(const CString& text) const;
    // Fills the input elements from the kept input and `data`; FALSE when a character was skipped.
    BOOL SetInputData(const CString& data, int start, BOOL keepBlanks);
    BOOL IsInputEmpty() const;
    void EmptyData();
    // The shown text up to the last non-blank typed character.
    CString GetTextByMask(const CString& windowText) const;
    int RPtoLP(int p) const;
    int LPtoRP(int index) const;
    int InputCount() const;

    // ---- positions ----------------------------------------------------------------------------
    int GetNextInputLocation(int p) const;
    int GetPreviousInputLocation(int p) const;
    int GetEmptyInputLocation(int p) const;
    int GetNextSeparatorLocation(int p, TCHAR ch) const;
    int GetSeparatorLocation(int p, TCHAR ch) const;

    // ---- editing ------------------------------------------------------------------------------
    // Each returns the position reached (-1 when nothing applied); the elements are updated.
    int SetAt(int p, TCHAR ch);
    int InsertAt(int p, TCHAR ch);
    int DeleteRange(int from, int to);
    void ArrangeSign();
    void ArrangeNumber(int p);

    // ---- numbers and dates --------------------------------------------------------------------
    // The picture numbers are read and written with.
    CString NumberPicture() const;
    double GetNumber(const CString& text) const;
    // The text SetNumber shows for `value` (laid out like the mask).
    CString NumberText(double value) const;
    static BOOL VAtoi(const CString& text, int& value);
    BOOL VAtof(const CString& text, double& value) const;
    COleDateTime GetDateTime(const CString& text) const;
    // A year read from `digits` characters: two or fewer are a year of the window 1960-2059
    // (below 60: 20yy, else 19yy); three or more stay as they are.
    static int ExpandYear(int value, int digits);
    // The text SetDateTime shows; may switch the mask to four-digit years (and recompile).
    CString DateTimeText(const COleDateTime& value);

    // ---- state ----------------------------------------------------------------------------------
    CString m_strOriginalMask;
    CString m_strWorkMask;
    DWORD m_dwMask = 0;
    TCHAR m_chPlaceholder = u' ';
    TCHAR m_chDecimal = u'.';
    TCHAR m_chThousand = u',';
    TCHAR m_chTimeSep = u':';
    TCHAR m_chDateSep = u'/';
    BOOL m_bCentury = FALSE;

private:
    CMaskData& At(int p) { return m_elements[static_cast<size_t>(p)]; }
    TCHAR DecimalShown() const;
    TCHAR ThousandShown() const;
    bool IsSign(TCHAR ch) const { return ch == u'+' || ch == u'-'; }

    std::vector<CMaskData> m_elements;
    DWORD m_dwBrowse = 0;
};
