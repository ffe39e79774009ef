// CDBEScript: a document-form script (invoice, delivery note, label) loaded from its text file
// into named sections of lines, with the variables those lines use and their current values.
// A section line is turned into printable text by putting each variable's value into its field
// and each printer keyword's control sequence (or box character) in its place.
//
// Invariants:
//  1. m_arrVariables is ordered by name compared ignoring case (CompareVariable) and holds each
//     name once; every lookup is a binary search with that comparison, so "@Code" and "@CODE"
//     are one variable. The first use of a variable in the file gives its width.
//  2. Script files are Windows-1253 text; each line is trimmed and its blank runs collapsed on
//     reading. A line whose marker is glued to its text ("@LLTOTAL") is dropped; lines without
//     a marker are kept as other lines and only written back.
//  3. Box keywords give one placeholder character (14, 16, 17, 19..24, 30, 31) that
//     ReplaceRemoveBoxChar turns into the OEM 437 box character, held as the character that
//     byte is in 1253 so that writing the line as ANSI writes the OEM byte. In graphics mode
//     (a Windows printer) box keywords give blanks and the conversion changes nothing.
//  4. A variable's value enters a "#SQL" lookup only as a quoted, escaped SQL literal.
//  5. With a Crystal report (m_strCrystalReport), Initialize prepares the report's fields and
//     temporary table (CDBECrystalForm) and every evaluated line feeds it: the fitted value of
//     each "@" token goes to the report field of that name, and a line of a database section
//     becomes a row. The table lives until the next Initialize of a Crystal form or the
//     destructor.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/String.h"
#include "tvframelib/print/PrtSetup.h"

#include <memory>
#include <vector>

class CDBECrystalForm;

class CDBEScript {
public:
    struct VARIABLE_REC {
        CString name;  // "@NAME", or the whole keyword token "#KEYWORD{n}"
        CString value; // empty until set
        int width = 0; // first use's width; -1 for a keyword
        int type = 0;  // 0 text (left), 1 centred, 2 number (right)
    };

    enum SectionTypeEnum {
        HL = 0, LL, H1, L1, F1, H2, L2, F2, H3, L3, F3, H4, L4, F4,
        FL, SL, AL, LH, LD, LF, TH, TL, TF,
        SectionCount
    };

    // The widest field or longest repeat a token may ask for; larger numbers are cut to it.
    static constexpr int kMaxFieldWidth = 32767;

    CDBEScript();
    virtual ~CDBEScript();
    CDBEScript(const CDBEScript&) = delete;
    CDBEScript& operator=(const CDBEScript&) = delete;

    void SetScriptFile(const CString& path) { m_strScriptFile = path; }
    void SetGraphics(int on) { m_bGraphics = on ? TRUE : FALSE; }
    BOOL IsGraphics() const { return m_bGraphics; }

    // Empties the script, selects the printer definition of printerCode (or the graphics
    // definition for a Windows printer, output mode 60688, with usePrinter) and loads
    // scriptFile. FALSE when the file cannot be read (reported to the user). With a Crystal
    // report it then prepares the report (invariant 5); when that fails the report name is
    // emptied (the form prints as text) and the result is FALSE.
    virtual BOOL Initialize(CString scriptFile, CString printerCode, UINT outputMode, int usePrinter);
    // Reads m_strScriptFile into the sections. FALSE without a message for an empty name;
    // FALSE with the standard file-error box when the file cannot be opened (sections empty).
    BOOL LoadScript();
    // Writes the other lines, then every section's lines as "marker line". FALSE for an empty
    // path, or with the standard file-error box when the file cannot be written.
    BOOL SaveScript(const CString& path);
    BOOL SaveScript() { return SaveScript(m_strScriptFile); }

    // Lines of a section; 0 for a type outside 0..22.
    int GetSize(SectionTypeEnum type) const;
    // The stored line; empty for an index or type out of range.
    CString GetLine(int index, SectionTypeEnum type) const;
    const CStringArray& GetOtherLines() const { return m_saOtherLines; }

    // The printable text of a section line, or of a line given as text. With a Crystal report
    // a non-empty section line also becomes a row of a database section (invariant 5); a line
    // given as text only feeds its values.
    CString Evaluate(int index, SectionTypeEnum type, int keepText, int prototype);
    CString Evaluate(const CString& line, int keepText, int prototype);

    // The variable's value fitted into width characters by its type; empty for width <= 0 or
    // an unregistered name.
    virtual CString GetValue(CString name, int width);
    // Sets value and type of a registered variable; FALSE for an unknown name.
    BOOL SetValue(const CString& name, const CString& value, UINT type);
    // The registered record, or {name, "", -1, 0} for an unknown name.
    VARIABLE_REC GetVariableInfo(const CString& name) const;
    const std::vector<VARIABLE_REC>& GetVariables() const { return m_arrVariables; }
    void ResetVariables();

    // Box placeholders to OEM box characters (remove 0) or blanks; unchanged in graphics mode.
    CString ReplaceRemoveBoxChar(CString text, int remove) const;
    // First column of the first row of the query written in a "#SQL" token; empty when the
    // query fails, has no row or there is no connection.
    CString GetSqlCmdValue(CString token);

    static int CompareVariable(const VARIABLE_REC& a, const VARIABLE_REC& b);
    // The marker text ("@HL" ...) of a section; empty out of range.
    static CString SectionMarker(int type);

    // The Crystal report's fields and temporary table of this script (invariant 5).
    const CDBECrystalForm& GetCrystalForm() const { return *m_pCrystalForm; }

    _ConnectionPtr m_pConnection;
    CString m_strCrystalReport;
    CString m_strTempTable;
    CString m_strPrinterCode;
    CPrtSetup m_PrtSetup;

protected:
    void AddLineToArray(CString line, SectionTypeEnum type);
    CString ProcessLine(CString line, int keepText, int prototype);
    CString GetValueOfVariable(const CString& name, int width, int keepText, int prototype);
    CString GetEscSequence(const CString& keyword, int keepText, int prototype, int repeat);

private:
    void Clear();
    // Position of name in m_arrVariables, or -1; `insertAt` receives the sorted place.
    int FindVariable(const CString& name, int* insertAt = nullptr) const;
    CString PrinterSequence(const CString& keyword, bool& matched);

    VARIABLE_REC m_recWork;
    std::vector<VARIABLE_REC> m_arrVariables;
    std::unique_ptr<CDBECrystalForm> m_pCrystalForm;
    CStringArray m_saOtherLines;
    CStringArray m_saSections[SectionCount];
    CString m_strScriptFile;
    BOOL m_bGraphics = FALSE;

    static int s_nTempTableCounter;
};
