// CPrint2Txt: the report engine. A report is a class derived from it that overrides some of its
// hooks; the engine runs a record loop over an ADO recordset (loop mode 1), the rows of a
// report list (mode 2) or nothing (mode 3, the report decides when to stop), calls the hooks
// for the report header, each line, the page header and footer and the report footer, counts
// lines and pages, breaks pages and writes the lines into a paged text print file carrying the
// printer definition's control sequences, with a companion .XNF file for the preview.
//
// Invariants:
//  1. Every hook returns BOOL: the first FALSE ends the record loop at once and the run returns
//     FALSE (no footer, no eject, no hand-off); Execute still closes the files.
//  2. A page holds m_nLinesPerPage lines; m_nPageLine is the position of the next line on the
//     page (0: the page has not started). The line at position 1 carries the set-up sequence,
//     the line at position m_nLinesPerPage the reset sequence and a form feed; a page that
//     ends earlier ends with a line of RESET, "\n" and the form feed of its own.
//  3. Files are written in text mode ("\n" is CR LF on disk), OEM (737) bytes when m_bOEM is
//     set, else ANSI (1253) bytes.
//  4. Preview hand-off (m_bPreview): after page 1 and every 5th page the files are closed,
//     WM_APP+0x31 is posted to m_pViewWnd with the pages completed and m_evPage, the writer
//     waits for the event at most 1000 ms, then reopens the files for appending.
//  5. The only members another thread writes during a run are m_bStop and m_bContinue (the
//     preview's stop request); they are atomic. Once m_bStop is set every line write fails.
//  6. Page range (m_nFromPage, m_nToPage, pages counted from 0; both 0: every page): a page
//     outside the range is laid out as it would be printed, its page header and footer hooks
//     included, and nothing of it is written or handed over, so the pages of the range are
//     those of the whole report.
//
// Files: Print2Txt.cpp (members, record loop, printer set-up), Print2TxtFile.cpp (line writer,
// pages, files and hand-off), Print2TxtColumns.cpp (columns and values), Print2TxtHeaders.cpp
// (standard page header, list-mode hooks, scripts and variables).
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/StdioFile.h"
#include "platform/mfc/String.h"
#include "platform/mfc/Sync.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/data/ParamRecords.h"
#include "tvframelib/office/XExcel.h"
#include "tvframelib/print/DBEScript.h"
#include "tvframelib/print/PreviewLinks.h"
#include "tvframelib/print/PrtSetup.h"

#include <atomic>
#include <functional>

class CADOCommand;
class CGLListCtrl;
class CWnd;

// The output modes: the destination menu's command ids, also the engine's m_nOutputMode.
constexpr UINT ID_PRINTOUT_PREVIEW = 60686;
constexpr UINT ID_PRINTOUT_DOTMATRIX = 60687;
constexpr UINT ID_PRINTOUT_GRAPHIC = 60688;
constexpr UINT ID_PRINTOUT_FILE = 60689;
constexpr UINT ID_PRINTOUT_EXPORT = 60690;
constexpr UINT ID_PRINTOUT_EMAIL = 60714;
constexpr UINT ID_PRINTOUT_CRYSTAL_PREVIEW = 60716;
constexpr UINT ID_PRINTOUT_MSWORD = 60722;
constexpr UINT ID_PRINTOUT_CRYSTAL_PRINT = 60726;

class CPrint2Txt : public CObject, public IPreviewReport {
    DECLARE_DYNCREATE(CPrint2Txt)
public:
    using FLDINFO = CParamRecords::FLDINFO;

    // A value taken out of an ADO variant, classified by kind (type codes: 0 other or empty,
    // 1 signed integer, 2 unsigned integer, 3 text, 5 float, 6 double, 7 error code, 8 boolean).
    struct VarResult {
        int nType = 0;
        long long lVal = 0;
        unsigned long long ulVal = 0;
        CString strVal;
        int nVal1 = 0;
        int nVal2 = 0;
        float fltVal = 0;
        double dblVal = 0;
        HRESULT scode = 0;
        int boolVal = 0;
    };
    // The section argument of WriteEmptyLines: 0 the detail area (the only one with extra lines).
    enum EnumPageSection { SectionDetail = 0, SectionHeader = 1, SectionFooter = 2 };
    // A sub-report of the Crystal road: name, SQL text and an optional command.
    struct CRYSTAL_SUBREPORT_REC {
        CString strName;
        CString strSQL;
        CADOCommand* pCommand = nullptr;
    };

    CPrint2Txt();
    ~CPrint2Txt() override;

    // ---- IPreviewReport ----
    BOOL IsPreview() const override { return m_bPreview; }
    void SetViewWnd(CWnd* view) override { m_pViewWnd = view; }
    CWnd* GetViewWnd() const override { return m_pViewWnd; }
    int GetViewState() const override { return m_nViewState; }
    void RequestStop() override
    {
        m_bContinue = FALSE;
        m_bStop = TRUE;
    }

    // ---- hooks (TRUE lets the report go on) ----
    virtual BOOL WriteEmptyPage();
    virtual void InitSqlCommands() {}
    // Per report class and print id (TV_CRYSTAL_RPT): the stored procedure the Crystal data
    // comes from. Nothing without a row.
    virtual void InitRptSqlCommands();
    virtual BOOL PrintCrystal() { return TRUE; }
    virtual BOOL Print() { return TRUE; }
    virtual BOOL PrintReportFooter() { return TRUE; }
    virtual BOOL PrintPageFooter() { return TRUE; }
    virtual BOOL PrintLine(int /*bLast*/) { return TRUE; }
    virtual BOOL PrintPageHeader() { return PrintStandardPageHeader(); }
    virtual BOOL PrintReportHeader() { return TRUE; }
    virtual BOOL PrintGrdReportFooter() { return TRUE; }
    virtual BOOL PrintGrdPageFooter() { return TRUE; }
    virtual BOOL PrintGrdLine();
    virtual BOOL PrintGrdPageHeader();
    virtual BOOL PrintGrdReportHeader();
    virtual BOOL SetTheSign(CString /*sign*/, int /*value*/) { return TRUE; }
    virtual BOOL PrintMoveNext() { return TRUE; }
    // InitPrtSetup, then the report's Print.
    BOOL DoPreparePrint() override;
    // The Crystal Reports road (output modes 60716 and 60726): prints the report through the
    // Crystal Reports dialog, or shows it there. FALSE when the dialog refused (it said why)
    // and always in preview mode, where the dialog stays open on its own.
    virtual BOOL RunReport(UINT nCallerId);
    // Appends the index-th name of the report's SUB_RPT_NAMES (TV_CRYSTAL_RPT) as a sub-report;
    // nothing for an index outside the list.
    void AddCrystalSubReport(int index, CString sql, CADOCommand* cmd);
    // Appends a sub-report of that name; nothing for an empty name.
    void AddCrystalSubReport(CString name, CString sql, CADOCommand* cmd);
    // Mails the attachment (optional) to `to` through the mail library; the result of the send.
    static BOOL SendMailS(CString to, CString attachment, CString subject, CString body, CString cc);
    virtual void SetProperty(CString /*name*/, CString /*value*/) {}
    virtual CString GetProperty(CString /*name*/) { return CString(); }
    virtual CString ExecFunction(CString /*name*/, CString /*args*/) { return CString(); }

    // ---- record loop ----
    // FALSE for a null recordset or list, when m_bContinue is clear (no argument), when the
    // print file cannot be opened, when a hook ends the loop, or when the output cannot be
    // closed (an Excel workbook that cannot be saved). An ADO error while testing for
    // the end or moving on is raised to the caller, after the files are closed.
    BOOL Execute(_RecordsetPtr recordset);
    BOOL Execute(CGLListCtrl* list);
    BOOL Execute();
    // Loads the printer definition the output mode asks for and takes its set-up and reset
    // sequences; nothing while m_bBuffers is set.
    void InitPrtSetup();

    int GetPageNum() const { return m_nPage; }
    int GetLineNum() const { return m_nRecords; }
    int GetAbsLineNum() const { return m_nPageRecords; }
    void SetEnableProgress(BOOL enable) { m_bEnableProgress = enable; }
    // FALSE only for a parallel port ("LPT1" to "LPT3", colon optional, any case) that is not
    // ready; any other name (a network printer, a file) passes.
    static BOOL IsLPTReady(CString port);
    // TRUE when progress is enabled and the output is a port, printer, file or export.
    BOOL IsVisibleProgress() const;
    // The default database of m_pConnection; empty when it has none. A null connection raises.
    CString FindDataBase();
    // Splits `list` at "," into items "code x": key the item without its last character,
    // trimmed, value that last character.
    static void LoadMap(const CString& list, CMapStringToString& map);

    // ---- line writer, pages, files (see invariants 2 to 4) ----
    // Writes one report line. bExport FALSE: the unpaged export drops the line. FALSE when the
    // run is stopped, a hook fails or a file cannot be written.
    BOOL WriteLine(CString strLine, CString strXnf = CString(), BOOL bExport = TRUE, CString strExtra = CString(),
                   BOOL bToMainBuffer = TRUE, BOOL bToExtra = TRUE);
    // Both texts unchanged (no framing, conversion or counting); FALSE on a file error.
    BOOL WriteSpecialChar(CString text, CString extra);
    void Eject();
    BOOL WritePage();
    BOOL OpenFile();
    // FALSE when a file cannot be closed or the Excel workbook cannot be saved.
    BOOL CloseFile();
    BOOL DoWriteEmptyPage() { return CheckFileEmptyPage(FALSE); }
    BOOL WriteEmptyLines(int n);
    BOOL WriteEmptyLines(int n, EnumPageSection section);
    BOOL WriteDataOfPage();
    BOOL AddToBuffers(CString text, CString xtra, BOOL bNewLine);

    // ---- columns and values ----
    CString AddColumn(CString value, int bSep = 1, CString sep = CString(" "));
    CString AddColumn(CString key, CString value, int bSep, CString sep);
    static CString Pad(const CString& text, const FLDINFO& field);
    CString GetStrFieldValue(const FLDINFO& field, const CString& text) { return Pad(text, field); }
    CString GetDateFieldValue(const FLDINFO& field, const SYSTEMTIME& date);
    CString GetDblFieldValue(const FLDINFO& field, double value);
    CString GetFieldValue(const FLDINFO& field, CGenData* data);
    CString AddColumnValue(const FLDINFO& field, CGenData* data) { return AddColumn(GetFieldValue(field, data)); }
    CString AddStrColumnValue(const FLDINFO& field, const CString& text) { return AddColumn(GetStrFieldValue(field, text)); }
    CString AddDateColumnValue(const FLDINFO& field, const SYSTEMTIME& date) { return AddColumn(GetDateFieldValue(field, date)); }
    CString AddDblColumnValue(const FLDINFO& field, double value) { return AddColumn(GetDblFieldValue(field, value)); }
    static CString GetFieldHeader(const FLDINFO& field);
    CString AddColumnHeader(const FLDINFO& field) { return AddColumn(GetFieldHeader(field)); }
    static CString GetFieldDash(const FLDINFO& field) { return GetFieldChar(field, CString("-")); }
    static CString GetFieldSpace(const FLDINFO& field) { return GetFieldChar(field, CString(" ")); }
    static CString GetFieldChar(const FLDINFO& field, const CString& ch);
    CString AddColumnDash(const FLDINFO& field) { return AddColumn(GetFieldDash(field)); }
    CString AddColumnSpace(const FLDINFO& field) { return AddColumn(GetFieldSpace(field)); }
    CString AddColumnChar(const FLDINFO& field, const CString& ch) { return AddColumn(GetFieldChar(field, ch)); }
    // The longest text of the column over m_GenData's records; len only grows.
    void GetMaxColLen(const CString& field, int& len);
    // Widens a numeric picture to the column's values (and len with it).
    void GetMaxColLen(const CString& field, int& len, CString& picture);
    static CString GetValueLine(const CString& text, int n);
    static CString GetValueLine(const CString& text, int width, int n);
    // Classifies the variant and clears it; a failed conversion raises the COM error.
    static VarResult VarValue(_variant_t value);

    // ---- Excel rows (Print2TxtExcel.cpp); each does nothing without Excel output ----
    void AddXLSColumn(int width, UINT align, short type, CString format);
    // The Excel number format of a column printed with `picture`: "@" for a picture blank on
    // the right, a session code ("@I", "@$", "@C", "@V", "@%", "@^", "@R") expanded without
    // thousands, a picture holding a "9" as it stands, "@" for anything else.
    static CString XLSNumberFormat(const CString& picture);
    void AddXLSColHeaderMerge(int first, int last, int row, CString text);
    void XLS_SetFreezePanes(int on) { m_XLS.SetFreezePanes(on); }
    void XLS_ShowColumnHeaders(int on) { m_XLS.ShowColumnHeaders(on); }
    void XLS_SetFileExport(int on) { m_XLS.SetFileExport(on); }
    void XLS_SetMergeLineParams(int n, UINT align, CString text) { m_XLS.SetMergeLine(n, align, text); }
    void SaveXLSColumns(int id) { m_XLS.SaveXLSColumns(id); }
    void RestoreXLSColumns(int id) { m_XLS.RestoreXLSColumns(id); }
    void ResetXLSColumns() { m_XLS.ResetXLSColumns(); }
    void GetNextWorksheet();
    void SetWorksheetName(CString name);
    // ---- fax sending (Print2TxtFax.cpp): the back-ends' probes and send operations ----
    // One failed Zetafax message, as ZetaFaxGetFailed lists it.
    struct tagZETAFAX_REC {
        CString strMsgName;  // the message's name text, trimmed: the key it is found again by
        CString strMsgText;  // its second text, trimmed
        int nData = 0;
        int bSelected = 0;   // set by the caller for a message to delete
        int bDone = 0;       // set by ZetaFaxDeleteFailed for each message it deleted
    };
    using ZETAFAX_ARRAY = CArray<tagZETAFAX_REC, const tagZETAFAX_REC&>;
    // TRUE when the back-end's automation server can be created.
    static BOOL WinFaxAPI();
    static BOOL FaxXPAPI();
    static BOOL ZetaFaxAPI();
    // Sends `file` as a fax; FALSE (after the back-end's message, see Print2TxtFax.cpp) when it
    // cannot. Arguments not named are not used.
    static BOOL SendWinFaxS(CString file, CString, CString subject, CString faxNumber, CString recipient, CString, CString,
                            CString, CString, long, long);
    static BOOL SendFaxS(CString file, CString documentName, CString subject, CString faxNumber, CString recipient,
                         CString senderName, CString senderBillingCode, CString senderDepartment, CString senderFaxNumber,
                         long retries, long retryDelay);
    static BOOL SendZetaFaxS(CString user, CString msgName, CString file, CString, CString msgText, CString recipient2,
                             CString recipient1, CString sender, CString, CString, CString, long, long);
    // Zetafax's failed messages of the user: list, delete the selected ones, resend all.
    // 0, or -1 on an error.
    static long ZetaFaxGetFailed(CString user, ZETAFAX_ARRAY& records);
    static long ZetaFaxDeleteFailed(CString user, ZETAFAX_ARRAY& records);
    static long ZetaFaxResendFailed(CString user);
    // Test seam: the pauses of the fax operations go to `hook` instead of sleeping (empty:
    // sleep again).
    static void SetFaxPauseHook(std::function<void(DWORD)> hook);

    // ---- headers and scripts ----
    BOOL PrintStandardPageHeader();
    // Appends "\n" and each line of the text file; a box "Το αρχείο δεν μπορεί να ανοίξει." when
    // it cannot be opened (text unchanged).
    void LoadScript(CString& text, const CString& path);
    void ParseLine(CString* line);
    // Replaces "@FIELD " by the field's value and a blank; raises on a failed conversion.
    void ParseFlds(CString* line, _Recordset* recordset);
    CString SetOriPedHeader(CStringList& defs, const CString& fill);
    CString SetOriPedLine(CGenData* data, CStringList& defs, const CString& code);

    // ---- members (the order of declaration follows the report's record) ----
    CWnd* m_pViewWnd = nullptr;
    BOOL m_bPreview = FALSE;
    std::atomic<BOOL> m_bStop{FALSE};
    BOOL m_bDeleteByPrintOut = TRUE;
    BOOL m_bOnHeap = FALSE;
    BOOL m_bToWord = FALSE;
    int m_nViewState = 0;
    CString m_strWordFile;
    CString m_strReportId;
    long m_nPrintID = 1;
    CADOCommand* m_pCrystalCmd = nullptr;
    BOOL m_bExcel = FALSE;
    BOOL m_bExcelPreview = FALSE;
    short m_nXLSFileFormat = 0;
    int m_nXLSLineType = 3;
    CStringList m_lstCrystalParams;
    CString m_strCrystalCaption;
    BOOL m_bCrystalPrompting = FALSE;
    _RecordsetPtr m_pRecordset;
    _ConnectionPtr m_pConnection;
    CGenData m_GenData;
    CGLListCtrl* m_pListCtrl = nullptr;
    CGRDate m_Date;
    BOOL m_bFirstOpen = TRUE;
    CPrtSetup m_PrtSetup;
    BOOL m_bGraphics = FALSE;
    int m_nToPage = 0;
    int m_nFromPage = 0;
    int m_nRepHeadLines = 0;
    int m_nPageHeadLines = 0;
    int m_nPageFooterLines = 0;
    int m_nRepFooterLines = 0;
    int m_nLineWidth = 0;
    int m_nLinesPerPage = 59;
    int m_nXtraEmptyLines = 0;
    int m_nMainEmptyLines = 0;
    int m_nListRow = 0;
    BOOL m_bFormFeed = TRUE;
    BOOL m_bLastLineCall = FALSE;
    CString m_strViewTitle;
    CString m_strFileName;
    CString m_strExtraFileName;
    CString m_strFileFilter;
    int m_nFilterIndex = 0;
    CString m_strXnfFileName;
    CString m_strGrdRepHeadFmt;
    CString m_strGrdPageHeadFmt;
    CString m_strGrdLineFmt;
    CString m_strPageFooter;
    CString m_strRepFooter;
    CString m_strSetup;
    CString m_strReset;
    CString m_strTitle;
    CString m_strPrinterCode;
    CString m_strSQL;
    BOOL m_bBufferPage = FALSE;
    BOOL m_bPrintRepHeader = TRUE;
    BOOL m_bPrintPageHeader = TRUE;
    BOOL m_bPrintLines = TRUE;
    BOOL m_bPrintPageFooter = TRUE;
    BOOL m_bPrintRepFooter = TRUE;
    BOOL m_bWriteEmptyPage = FALSE;
    std::atomic<BOOL> m_bContinue{TRUE};
    BOOL m_bResetAtEnd = FALSE;
    BOOL m_bOEM = TRUE;
    UINT m_nOutputMode = ID_PRINTOUT_FILE;
    BOOL m_bXnfFile = FALSE;
    BOOL m_bBuffers = FALSE;
    CString m_strBuffer, m_strXtraBuffer;
    CString m_strPageBuffer, m_strPageXtraBuffer;
    CString m_strMailTo;
    CString m_strRptFile;
    BOOL m_bExtraFile = FALSE;
    BOOL m_bNothingPrinted = FALSE;
    BOOL m_bNoPrintDialog = FALSE;
    CString m_strEmptyDetail, m_strEmptyDetailXtra, m_strEmptyDetail3, m_strEmptyDetail3Copy;
    CStringArray m_saEmptyFooter, m_saEmptyFooterXtra, m_saEmptyFooter3, m_saEmptyFooter3Copy;
    CArray<CRYSTAL_SUBREPORT_REC, const CRYSTAL_SUBREPORT_REC&> m_arrSubReports;
    CStdioFile m_File, m_XnfFile, m_ExtraFile;
    // The document-form scripts: the main form, the copy form and the buffered form. The line
    // writer passes every line through the main script's box-character conversion.
    CDBEScript m_Script, m_Script2, m_Script3;
    // The Excel row writer of this report.
    CXExcel m_XLS;

protected:
    BOOL PrnLoop(int mode);
    BOOL PrnInit(int mode);
    BOOL PrnWhileCond(int mode);
    BOOL PrnMoveNext(int mode);
    BOOL PrnRepHd(int mode);
    BOOL PrnPgHd(int mode);
    BOOL PrnLine(int mode, int bLast);
    BOOL PrnPgFoot(int mode);
    BOOL PrnRepFoot(int mode);
    BOOL CheckFileEmptyPage(BOOL bLine);
    // The line to the Excel row writer of the current m_nXLSLineType; FALSE (after the message
    // "Σφάλμα κατα την εκτύπωση σε Excel της γραμμής :\n%s" when the writer raised) ends the report.
    BOOL WriteToXLSFile(CString line);
    // The line writer of Excel output: page range, page header and page breaks as for text.
    BOOL WriteXLSLine(CString line);
    // Counts a line written to the page: the page footer and the page end when the page is
    // full, the next page's header when the report starts pages anew. FALSE when a hook ends it.
    BOOL EndOfLineWritten();
    // One workbook for several record loops of one run (a report of more than one recordset):
    // while held, CloseFile leaves the workbook open and the next OpenFile goes on writing into
    // it. ReleaseXLSFile ends the hold and finishes the workbook once; FALSE when it could not be
    // saved. Without Excel output both do nothing (ReleaseXLSFile gives TRUE).
    void HoldXLSFile() { m_bHoldXLS = TRUE; }
    BOOL ReleaseXLSFile();

    int m_nLoopMode = 0;
    int m_nPage = 0;
    int m_nPageRecords = 0;
    int m_nRecords = 0;
    int m_nPageLine = 0;
    int m_nListColumns = 0;
    int m_nListRows = 0;
    BOOL m_bEnableProgress = FALSE;
    BOOL m_bInPageFooter = FALSE;
    BOOL m_bXLSOutput = FALSE;
    CMapStringToString m_mapColumns;
    BOOL m_bEmptyPageByCheck = TRUE;
    CEvent m_evPage;

private:
    // Runs Execute's loop between OpenFile and CloseFile; the files are closed on every way out.
    BOOL RunLoop(int mode);
    // The line framed by its page position (invariant 2).
    CString Frame(const CString& text) const;
    // The framed text as file bytes: code page and box characters (invariant 3).
    QByteArray Encode(const CString& framed);
    BOOL WriteBytes(CStdioFile& file, const QByteArray& bytes);
    // TRUE when no range is set or the current page (m_nPage, counted from 0) lies in it.
    BOOL InPageRange() const;
    // Ends the current page with a line of RESET, "\n" and the form feed of its own.
    void EndPage();
    // Posts WM_APP+0x31 with `pages` to the preview and waits at most 1000 ms for m_evPage.
    void HandOver(int pages);
    CString ListHeaderText(int column) const;
    BOOL PrintGrdTitles(const CString& format);
    // OpenFile and CloseFile with Excel output: start the workbook (reusing the process's Excel
    // when it is still in use) and finish it.
    BOOL OpenXLSFile();
    BOOL CloseXLSFile();

    BOOL m_bHoldXLS = FALSE;
};
