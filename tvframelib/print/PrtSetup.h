// CPrtSetup: one printer definition of the session's table (CTVSession::m_saPrtSetup, sorted
// by printer code without regard to case), selected by printer code, handing out its control
// sequences one attribute at a time.
//
// Invariants:
//  1. Nothing is selected until Initialization; a code the table does not hold selects nothing,
//     and every sequence is then empty, so a print file gets no control bytes.
//  2. The sequences hold the control bytes themselves as characters (27 and 64 for ESC "@").
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/String.h"
#include "tvframelib/data/RootConnection.h"
#include "tvframelib/data/SessionRecords.h"

class CPrtSetup {
public:
    CPrtSetup() = default;
    CPrtSetup(const CPrtSetup& other) { *this = other; }
    CPrtSetup& operator=(const CPrtSetup& other);
    virtual ~CPrtSetup() = default;

    // Loads every row of PRTSETUP (on the connection of SetConnectionPtr) into
    // CTVSession::m_saPrtSetup, sorted by printer code. FALSE, with the array as it was, when the
    // query fails (the data layer shows its error box); FALSE with the array empty when the
    // table has no row.
    BOOL InitArrayPrtSetup();
    // The connection of InitArrayPrtSetup and GetPath (one more reference).
    void SetConnectionPtr(_ConnectionPtr connection) { m_pConnection = connection; }
    // The user's path or port for the printer from PRTUSERS; empty when the user is not linked
    // to it or the query fails. Without a connection the root database is opened for it.
    CString GetPath(const CString& user, const CString& code);
    // The attribute sequences become the one-byte mode codes that the Windows-printer drawing
    // toggles (italic 4, elite 16, underline 17, expanded 18, barcode 19, OCR-A 20, readable
    // barcode 21, compressed 30, emphasized 31; form feed 12).
    void InitForGraphics();

    // Selects the definition of `code` (see invariant 1).
    void Initialization(const CString& code);
    // The definition's printer name, empty when the code is not in the table; it becomes the
    // current definition, the selected sequences stay.
    CString GetPrnName(const CString& code);
    const PRTSETUP_REC& GetCurrent() const { return m_rec; }

    // With a non-zero argument the on sequence, with 0 the off sequence; the reference forms
    // store the off sequence and return the on sequence.
    CString GetLetterQuality(int on) const { return on ? m_strNlqOn : m_strNlqOff; }
    CString GetLetterQuality(CString& off) const { return Pair(m_strNlqOn, m_strNlqOff, off); }
    CString GetEmphasized(int on) const { return on ? m_strEmpOn : m_strEmpOff; }
    CString GetEmphasized(CString& off) const { return Pair(m_strEmpOn, m_strEmpOff, off); }
    CString GetDoubleStrike(int on) const { return on ? m_strDubOn : m_strDubOff; }
    CString GetDoubleStrike(CString& off) const { return Pair(m_strDubOn, m_strDubOff, off); }
    CString GetElite(int on) const { return on ? m_strEliOn : m_strEliOff; }
    CString GetElite(CString& off) const { return Pair(m_strEliOn, m_strEliOff, off); }
    CString GetCompressed(int on) const { return on ? m_strComOn : m_strComOff; }
    CString GetCompressed(CString& off) const { return Pair(m_strComOn, m_strComOff, off); }
    CString GetExpanded(int on) const { return on ? m_strExpOn : m_strExpOff; }
    CString GetExpanded(CString& off) const { return Pair(m_strExpOn, m_strExpOff, off); }
    CString GetUnderline(int on) const { return on ? m_strUndOn : m_strUndOff; }
    CString GetUnderline(CString& off) const { return Pair(m_strUndOn, m_strUndOff, off); }
    CString GetItalic(int on) const { return on ? m_strItaOn : m_strItaOff; }
    CString GetItalic(CString& off) const { return Pair(m_strItaOn, m_strItaOff, off); }
    CString GetLineSpacing18(int on) const { return on ? m_strLin18On : m_strLin18Off; }
    CString GetLineSpacing18(CString& off) const { return Pair(m_strLin18On, m_strLin18Off, off); }
    CString GetOCRA(int on) const { return on ? m_strOcraOn : m_strOcraOff; }
    CString GetOCRA(CString& off) const { return Pair(m_strOcraOn, m_strOcraOff, off); }

    CString GetPageLength() const { return m_strPageLength; }
    CString GetLineSpacing() const { return m_strLineSpacing; }
    CString GetTopMargin() const { return m_strTopMargin; }
    CString GetBottomMargin() const { return m_strBottomMargin; }
    CString GetLeftMargin() const { return m_strLeftMargin; }
    CString GetRightMargin() const { return m_strRightMargin; }
    CString GetClearMargin() const { return m_strClearMargin; }
    CString GetSetup() const { return m_strSetup; }
    CString GetReset() const { return m_strReset; }
    CString GetBarcode() const { return m_strBarcode; }
    CString GetBarcodeReadable() const { return m_strBarcodeReadable; }
    // Always the single form-feed byte, whatever the definition holds.
    CString GetFormFeed();

    int GetReverseLineFeed() const { return m_nRevLF; }
    int GetForwardLineFeed() const { return m_nFwdLF; }
    int GetLarge(int on) const { return on ? m_nLargeT : m_nLargeB; }
    int GetSmall(int on) const { return on ? m_nSmallT : m_nSmallB; }

    // Runs of the back-line (forward-line) sequence, each followed by a count byte of at most
    // 180; empty for n <= 0 or a definition without that sequence.
    CString GetBackLine(int n) const { return Movement(m_strBackLine, n); }
    CString GetForwardLine(int n) const { return Movement(m_strFwdLine, n); }

    // Control bytes to their decimal codes joined by "," (bytes 128..255 as -128..-1) and back.
    static CString StrToAsc(const CString& text);
    static CString AscToStr(const CString& text);

private:
    static CString Pair(const CString& on, const CString& off, CString& offOut)
    {
        offOut = off;
        return on;
    }
    static CString Movement(const CString& sequence, int n);
    void Fill(const PRTSETUP_REC& rec);
    static const PRTSETUP_REC* Find(const CString& code);

    PRTSETUP_REC m_rec;
    CCmRootConnection m_RootConn;
    int m_nRevLF = 0, m_nFwdLF = 0, m_nLargeT = 0, m_nLargeB = 0, m_nSmallT = 0, m_nSmallB = 0;
    CString m_strBackLine, m_strFwdLine;
    CString m_strNlqOn, m_strNlqOff, m_strEmpOn, m_strEmpOff, m_strDubOn, m_strDubOff;
    CString m_strEliOn, m_strEliOff, m_strComOn, m_strComOff, m_strExpOn, m_strExpOff;
    CString m_strUndOn, m_strUndOff, m_strItaOn, m_strItaOff;
    CString m_strPageLength, m_strLineSpacing, m_strFormFeed, m_strTopMargin, m_strBottomMargin;
    CString m_strLeftMargin, m_strRightMargin, m_strClearMargin;
    CString m_strLin18On, m_strLin18Off, m_strOcraOn, m_strOcraOff;
    CString m_strSetup, m_strReset;
    CString m_strBarcode, m_strBarcodeReadable;
    _ConnectionPtr m_pConnection;
};
