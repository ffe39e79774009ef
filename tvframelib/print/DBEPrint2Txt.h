// CDBEPrint2Txt: the report that prints document forms (invoices, delivery notes, labels) whose
// layout comes from form scripts (CDBEScript) and whose data comes from one SQL query. It
// replaces the engine's line-by-line report with its own page composition: a header, a fixed
// number of detail lines (or, for a roll form, one per record), carry-over lines when the
// document continues, the footer on the last page, and empty lines where data runs out, so
// that every printed value lands in its box of a pre-printed form.
//
// The three scripts of the engine have fixed roles:
//   m_Script   the main form, evaluated with m_bPrototype; its lines go to the print file;
//   m_Script2  the copy form, evaluated with prototype 0 ("#PROTOTYPE" prints "ΑΝΤΙΓΡΑΦΟ") only
//              when the ".CPY" copies file (m_bExtraFile) or page buffers (m_bBufferPage) are
//              in use; its lines are the extra text of each written line;
//   m_Script3  evaluated twice per line (prototype m_bPrototype and 0) only when the report
//              collects buffers (m_bBuffers); both texts go to AddToBuffers.
//
// Invariants:
//  1. One object prints one document per run. The engine's record loop calls PrintLine(FALSE)
//     once; it composes the whole document and leaves the recordset past its last record, so
//     the loop ends and PrintLine(TRUE) returns at once.
//  2. The variables are filled from the current record before each section (bDetail TRUE
//     before a detail line, FALSE before headers and footers); the footer reads the last
//     record's fields. Values set in a script persist until set again.
//  3. The empty detail and footer lines are the script's lines evaluated with every variable
//     empty, worked out again at every run; values of a previous document never reach them.
//  4. The form's query runs with its values bound (m_arrFormParams to the "?" markers); no
//     value is ever spliced into its text here.
//  5. Every failed write ends the composition with FALSE at once; the dispatcher then discards
//     the print file and the copies file.
//
// Files: DBEPrint2Txt.cpp (members, run, values), DBEPrint2TxtPages.cpp (sections, empty lines,
// page composition), DBEPrint2TxtCrystal.cpp (the hand-over of Crystal forms),
// DBEPrint2TxtDispatch.cpp (the dispatcher's document-form entry points).
#pragma once

#include "tvframelib/print/Print2Txt.h"

#include <vector>

class CDBEPrint2Txt : public CPrint2Txt {
    DECLARE_DYNCREATE(CDBEPrint2Txt)
public:
    using SectionTypeEnum = CDBEScript::SectionTypeEnum;

    CDBEPrint2Txt();
    ~CDBEPrint2Txt() override;

    // Builds the four quantity pictures, then InitDBEScript, then the engine's printer set-up
    // and Print. FALSE when InitDBEScript refuses (nothing is written then).
    BOOL DoPreparePrint() override;
    // Runs the form over the records of m_strFormSQL. FALSE for an empty SQL text or a query
    // that fails (the data layer shows its error); TRUE with m_bNothingPrinted for no rows.
    BOOL Print() override;
    // Composes the whole document at the first call; TRUE at once for the last-line call.
    BOOL PrintLine(int bLast) override;
    // A form has no standard page header.
    BOOL PrintPageHeader() override { return TRUE; }

    // ---- form hooks, in slot order after the engine's ----
    virtual BOOL PrintDBEFooter();
    // Where a derived form initialises its scripts and members; the default gives the
    // report's data object the report's connection and returns TRUE.
    virtual BOOL InitDBEScript();
    // Fills the variables of every script in use from the current record of m_GenData.
    virtual BOOL UpdateScriptValues(int bDetail);
    virtual BOOL UpdateConstScriptValues() { return TRUE; }
    virtual BOOL UpdateCustomScriptValues(int /*bDetail*/) { return TRUE; }
    // Called for each field before its variable is set; may change the text and the kind.
    virtual BOOL UpdateCustomScriptValues(CString /*name*/, CString& /*value*/, double /*number*/, UINT& /*type*/, int /*bDetail*/)
    {
        return TRUE;
    }
    virtual BOOL PrintScript();
    virtual BOOL PrintRollScript();
    virtual BOOL PrepareEmptyDetailLines();
    virtual BOOL PrepareEmptyFooterLines();
    virtual BOOL WriteTheEmptyDetailLines(int count);
    virtual BOOL WriteTheEmptyFooterLines();

    // Fits the detail area to a Windows printer page (only with m_bGraphics and a fixed form).
    void InitGraphicsMode();
    // Sets the variable in every script in use; the main script's result (FALSE when the main
    // form does not use the name).
    BOOL SetDBEValue(CString name, CString value, UINT type);
    // Sets the quantity family of `name` (passed with its "@"): _DEC0.._DEC3, _ZDEC0.._ZDEC3,
    // _INT, _ZINT, the name itself and _Z, all right-aligned.
    void SetDBECustPosotValue(CString name, double value);

    // ---- section printers: every line of one section of m_Script, with the copy and third
    // scripts at the same line numbers; all but the header and footer count in m_nDetailLine.
    BOOL PrintDBEHeader();
    BOOL PrintDBEDetail();
    BOOL PrintDBEToNext();
    BOOL PrintDBEFromPrev();
    BOOL PrintDBEDetailHeader();
    BOOL PrintDBEDetailLine();
    BOOL PrintDBEDetailFooter();
    BOOL PrintDBEXroMegHeader();
    BOOL PrintDBEXroMegDetail();
    BOOL PrintDBEXroMegFooter();
    BOOL PrintDBESerNumHeader();
    BOOL PrintDBESerNumDetail();
    BOOL PrintDBESerNumFooter();
    BOOL PrintDBEEfkEteppaaHeader();
    BOOL PrintDBEEfkEteppaaDetail();
    BOOL PrintDBEEfkEteppaaFooter();
    BOOL PrintDBEXeedHeader();
    BOOL PrintDBEXeedDetail();
    BOOL PrintDBEXeedFooter();

    // ---- Crystal forms: the main script names a Crystal report (m_Script.m_strCrystalReport).
    // The dispatcher hands such a form over here instead of printing its text: the report of
    // m_Script (one copy) or of m_Script2 (m_nCopies copies, the count taken as a 16-bit
    // number) is printed from its script's table on m_pConnection, on the default Windows
    // printer. TRUE and nothing printed when the report file is refused (the dialog says why);
    // FALSE when a later step fails.
    virtual BOOL PrintDBE2Crystal();
    virtual BOOL PrintDBECopies2Crystal();

    // ---- members ----
    CString m_strUserName;
    CString m_strFormParam;
    CString m_strFormSQL;
    CString m_strPort;
    CString m_strCopiesPort;
    CString m_strFormText6;  // kept for derived forms
    CString m_strPicAxia;
    CString m_strPicPosot;
    CString m_strPicTimMon;
    CString m_strPicFPA;
    CString m_strPicEkptosi;
    int m_nFormNumber = 0;
    long m_lFormValue = 0;
    int m_nPageRecord = 0;
    int m_nFormRecord = 0;
    int m_nFormFlag = 1;      // kept for derived forms
    int m_nRollStartFlag = 1; // kept for derived forms; set again when a roll form starts
    int m_nFormPage = 1;
    int m_nDetailLines = 0;   // 0 makes a roll form
    int m_nDetailLine = 0;
    int m_nBackFeed = 0;
    int m_nForwardFeed = 0;
    int m_nTopLines = 0;
    int m_nFormFlag2 = 1;     // kept for derived forms
    int m_nCopies = 1;
    int m_nFormFlag3 = 1;     // kept for derived forms
    int m_nOutputKind = 0;    // 7 and 8: the label dispatcher only discards the file
    int m_nFormFlag4 = 1, m_nFormFlag5 = 0, m_nFormFlag6 = 0; // kept for derived forms
    int m_nBottomLines = 0;
    int m_nLenPosot = 12;
    int m_nLenAxia = 12;
    int m_nLenTimMon = 12;
    int m_nLenFPA = 2;
    int m_nLenEkptosi = 6;
    int m_nDecAxia = 2;
    int m_nDecPosot = 3;
    int m_nDecTimMon = 2;
    int m_nDecFPA = 0;
    int m_nDecEkptosi = 2;
    CString m_strPicDec0, m_strPicDec1, m_strPicDec2, m_strPicDec3;
    BOOL m_bPrototype = TRUE;
    int m_nFormFlag7 = 1;     // kept for derived forms
    // Values bound, in order, to the "?" markers of m_strFormSQL; empty runs the text as it is.
    std::vector<_variant_t> m_arrFormParams;

protected:
    // The section printer of every PrintDBE member.
    BOOL PrintSection(SectionTypeEnum section, BOOL countLines);
    // One line of each script in use: the main text, the copy text and the third pair.
    BOOL WriteFormLine(CString main, CString extra, CString third, CString thirdCopy);
    // The page set-up: the main script printer's set-up sequence (withSetup) and its reverse
    // feed for m_nBackFeed units, written unchanged to both files.
    BOOL WritePageSetup(BOOL withSetup);
    // The forward feed of the report's printer definition, when m_nForwardFeed is set.
    BOOL WriteForwardFeed();
    // Moves back onto the last record after the detail loop ran past it.
    void BackToLastRecord();
    BOOL UseCopyScript() const { return m_bExtraFile || m_bBufferPage; }

private:
    BOOL OpenFormQuery();
};
