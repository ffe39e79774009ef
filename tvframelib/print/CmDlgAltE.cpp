// The print-file dialog and its text editor.
#include "tvframelib/print/CmDlgAltE.h"

#include "platform/mfc/MsgBox.h"
#include "platform/mfc/StdioFile.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tvframelib/print/EktReport.h"
#include "tvframelib/print/PrintResource.h"
#include "tvframelib/print/TextPrnManager.h"

#include <QtCore/QDir>

namespace {

tv::print::PrinterChoice& PrinterChoiceSlot()
{
    static tv::print::PrinterChoice choice;
    return choice;
}

// The answer of a yes/no field: 'N' (yes) or 'O' (no), the Greek letters read as the Latin
// ones they look like; 0 for anything else.
char Answer(const CXEdit& edit)
{
    CString text;
    edit.GetWindowText(text);
    text.Trim();
    text.MakeUpper();
    if (text == "N" || text == CString("Ν"))
        return 'N';
    if (text == "O" || text == CString("Ο"))
        return 'O';
    return 0;
}

int PageNumber(const CXEdit& edit)
{
    CString text;
    edit.GetWindowText(text);
    return text.Trim().qt().toInt();
}

constexpr char16_t kFormFeed = u'\f';

} // namespace

namespace tv::print {
void SetPrinterChoice(PrinterChoice choice)
{
    PrinterChoiceSlot() = std::move(choice);
}
const PrinterChoice& GetPrinterChoice()
{
    return PrinterChoiceSlot();
}
} // namespace tv::print

// ---- the print-file dialog ----

CCmDlgAltE::CCmDlgAltE(CWnd* parent) : CADODialog(IDD_CMDLGALTE, parent)
{
    InitModalIndirect(PrintTemplate(IDD_CMDLGALTE), parent);
    // Its buttons carry record-command ids; the window that opens it holds the rights.
    m_bCheckRights = FALSE;
}

CCmDlgAltE::~CCmDlgAltE() = default;

CString CCmDlgAltE::Msg(UINT number, const char* defaultText)
{
    return m_GenData.GetMessageStr(number, CString(defaultText)).strPrompt;
}

void CCmDlgAltE::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    const struct {
        CWnd* control;
        int id;
    } bound[] = {{&m_btView, IDC_ALTE_VIEW},   {&m_btEdit, IDC_ALTE_EDIT}, {&m_btPrint, IDC_ALTE_PRINT},
                 {&m_edWhole, IDC_ALTE_WHOLE}, {&m_edFrom, IDC_ALTE_FROM}, {&m_edTo, IDC_ALTE_TO},
                 {&m_edConfirm, IDC_ALTE_CONFIRM}, {&m_edViewPage, IDC_ALTE_VIEWPAGE}};
    for (const auto& b : bound)
        if (!b.control->GetSafeHwnd())
            b.control->SubclassDlgItem(b.id, this);
}

void CCmDlgAltE::ShowField(CXEdit& edit, int labelId, BOOL show)
{
    edit.ShowWindow(show ? SW_SHOW : SW_HIDE);
    edit.EnableWindow(show);
    if (CWnd* label = GetDlgItem(labelId)) {
        label->ShowWindow(show ? SW_SHOW : SW_HIDE);
        label->EnableWindow(show);
    }
}

BOOL CCmDlgAltE::OnInitDialog()
{
    CADODialog::OnInitDialog();
    DoDataExchange(nullptr);
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(CString("ALT_E"));

    ShowField(m_edWhole, IDC_ALTE_LBL_WHOLE, FALSE);
    ShowField(m_edFrom, IDC_ALTE_LBL_FROM, FALSE);
    ShowField(m_edTo, IDC_ALTE_LBL_TO, FALSE);
    ShowField(m_edConfirm, IDC_ALTE_LBL_CONFIRM, FALSE);
    ShowField(m_edViewPage, IDC_ALTE_LBL_VIEWPAGE, FALSE);

    m_btView.SetWindowText(Msg(2, "Εμφάνιση"));
    m_btEdit.SetWindowText(Msg(3, "Διόρθωση"));
    m_btPrint.SetWindowText(Msg(4, "Εκτύπωση"));
    m_btView.SetMessageStr(Msg(11, "Εμφάνιση Arxeioy"));
    m_btEdit.SetMessageStr(Msg(12, "Διόρθωση Arxeioy"));
    m_btPrint.SetMessageStr(Msg(13, "Εκτύπωση Arxeioy"));

    SetWindowText(Msg(1, "Αρχείο :") + " " + m_strFileName);

    const CString yesNo = Msg(6, "N/O");
    m_edWhole.SetMask("@U@!X");
    m_edWhole.SetFilter(CString("nNoOνΝοΟ "), 0, CString());
    m_edWhole.SetMessageStr(yesNo);
    SetDlgItemText(IDC_ALTE_LBL_WHOLE, Msg(5, "Eκτύπωση ολόκληρου arxeioy"));

    m_edConfirm.SetMask("@U@!X");
    m_edConfirm.SetFilter(CString("nNoOνΝοΟ"), 0, CString());
    m_edConfirm.SetMessageStr(yesNo);
    m_edConfirm.m_bEnterNext = FALSE;
    SetDlgItemText(IDC_ALTE_LBL_CONFIRM, Msg(15, "Ειναι σωστά τα στοιχεία ;"));

    SetDlgItemText(IDC_ALTE_LBL_FROM, Msg(7, "Selidon Apo"));
    m_edFrom.SetMessageStr(Msg(8, "1h selida ektyposis"));
    m_edFrom.SetMask("@S@E99999");
    SetDlgItemText(IDC_ALTE_LBL_TO, Msg(9, "Eos"));
    m_edTo.SetMessageStr(Msg(10, "teleytea selida"));
    m_edTo.SetMask("@S@E99999");
    SetDlgItemText(IDC_ALTE_LBL_VIEWPAGE, Msg(17, "Παρουσίαση του αρχείου απο την σελίδα :"));
    m_edViewPage.SetMessageStr(Msg(18, "Πρώτη σελίδα εμφάνισης"));
    m_edViewPage.SetMask("@S@E99999");
    m_edViewPage.m_bEnterNext = FALSE;

    CreateStatusBar(2);
    RepositionsCtrls();
    return TRUE;
}

int CCmDlgAltE::CountPages()
{
    CStdioFile file;
    if (!file.Open(m_strFileName, CFile::modeRead | CFile::shareDenyNone | CFile::typeText))
        return 0;
    int pages = 0;
    try {
        CString line;
        while (file.ReadString(line))
            if (!line.IsEmpty() && line[0] == kFormFeed)
                ++pages;
        file.Close();
    } catch (CException* e) {
        e->Delete();
    }
    return pages;
}

void CCmDlgAltE::HideBottons()
{
    m_btView.ShowWindow(SW_HIDE);
    m_btEdit.ShowWindow(SW_HIDE);
    m_btPrint.ShowWindow(SW_HIDE);
}

void CCmDlgAltE::OnBtView()
{
    HideBottons();
    ShowField(m_edViewPage, IDC_ALTE_LBL_VIEWPAGE, TRUE);
    m_nPages = CountPages();
    m_edViewPage.SetWindowText(CString("1"));
    m_edViewPage.SetRange(1, m_nPages, 0, CString());
    m_edViewPage.SetFocus();
    m_bView = TRUE;
    RedrawWindow();
}

void CCmDlgAltE::OnBtEdit()
{
    HideBottons();
    CCmDlgEditFile editor(this);
    editor.m_strFileName = m_strFileName;
    editor.m_pConnection = m_pConnection;
    editor.DoModal();
    CADODialog::OnOK();
}

void CCmDlgAltE::OnBtPrint()
{
    ShowField(m_edWhole, IDC_ALTE_LBL_WHOLE, TRUE);
    m_edWhole.SetFocus();
    HideBottons();
    RedrawWindow();
}

void CCmDlgAltE::ShowRange()
{
    ShowField(m_edFrom, IDC_ALTE_LBL_FROM, TRUE);
    ShowField(m_edTo, IDC_ALTE_LBL_TO, TRUE);
    m_nPages = CountPages();
    m_edFrom.SetWindowText(CString("1"));
    CString last;
    last.Format(CString("%d"), m_nPages);
    m_edTo.SetWindowText(last);
    m_edFrom.SetRange(1, m_nPages, 0, CString());
    m_edTo.SetRange(1, m_nPages, 0, CString());
    ShowField(m_edConfirm, IDC_ALTE_LBL_CONFIRM, TRUE);
    RedrawWindow();
}

BOOL CCmDlgAltE::CtrlLostFocus(CWnd* control, BOOL forward)
{
    if (m_bClosing)
        return TRUE;
    if (control == &m_edWhole) {
        if (Answer(m_edWhole) == 'N') {
            // A print that failed was explained; the question stays for another answer.
            if (!PrintTheFile(m_strFileName)) {
                m_edWhole.SetFocus();
                return FALSE;
            }
            CADODialog::OnOK();
        } else {
            ShowRange();
        }
        return TRUE;
    }
    if (control == &m_edTo && PageNumber(m_edTo) < PageNumber(m_edFrom)) {
        AfxMessageBox(Msg(16, "Σελίδα Εώς είναι μικρότερη Από"), MB_OK);
        m_edFrom.SetFocus();
        return FALSE;
    }
    return CADODialog::CtrlLostFocus(control, forward);
}

void CCmDlgAltE::OnOK()
{
    if (m_bView) {
        CEktReport preview;
        preview.m_strFileName = m_strFileName;
        preview.m_bWaiting = FALSE;
        preview.m_nFirstPage = PageNumber(m_edViewPage);
        preview.DoModal();
        CADODialog::OnOK();
        return;
    }
    switch (Answer(m_edConfirm)) {
    case 'N':
        if (CreateTmp())
            CADODialog::OnOK();
        else
            m_edFrom.SetFocus();
        break;
    case 'O': m_edWhole.SetFocus(); break;
    default: break;
    }
}

BOOL CCmDlgAltE::CreateTmp()
{
    const int from = PageNumber(m_edFrom);
    const int to = PageNumber(m_edTo);
    if (to < from) {
        AfxMessageBox(Msg(16, "Σελίδα Εώς είναι μικρότερη Από"), MB_OK);
        return FALSE;
    }
    // TempFile leaves the current folder in the application's; a file named as the printer
    // is written in the folder the user was in, as on the whole file's road.
    const QString current = QDir::currentPath();
    m_strTmpFileName = m_GenData.TempFile();
    QDir::setCurrent(current);
    // TempFile has created the file: it goes on every way out.
    const auto dropTemporary = [this] {
        if (!m_strTmpFileName.IsEmpty())
            DeleteFile(m_strTmpFileName);
    };
    CStdioFile source;
    if (!source.Open(m_strFileName, CFile::modeRead | CFile::shareDenyNone | CFile::typeText)) {
        dropTemporary();
        return TRUE;
    }
    CStdioFile target;
    if (m_strTmpFileName.IsEmpty() || !target.Open(m_strTmpFileName, CFile::modeCreate | CFile::modeWrite | CFile::typeText)) {
        source.Close();
        dropTemporary();
        return TRUE;
    }
    BOOL printed = TRUE;
    try {
        int page = 1;
        BOOL written = FALSE;
        CString line;
        while (source.ReadString(line)) {
            if (line.IsEmpty())
                continue;
            if (line[0] == kFormFeed)
                ++page;
            if (page < from || page > to)
                continue;
            // The range's first line drops the form feed that ended the page before it.
            target.WriteString((!written && from != 1 ? line.Mid(1) : line) + "\n");
            written = TRUE;
        }
        if (written)
            target.WriteString(CString(kFormFeed));
        source.Close();
        target.Close();
        printed = PrintTheFile(m_strTmpFileName);
    } catch (CException* e) {
        e->Delete();
    }
    dropTemporary();
    return printed;
}

BOOL CCmDlgAltE::PrintTheFile(const CString& path)
{
    const tv::print::PrinterChoice& choice = tv::print::GetPrinterChoice();
    // Without a printer choice nothing can be printed: say so rather than close as if done.
    if (!choice) {
        AfxMessageBox(CString("Δεν υπάρχει επιλογή εκτυπωτή: το αρχείο δεν εκτυπώθηκε."), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    CString printer;
    BOOL chosen = FALSE;
    try {
        m_RootConn.OpenRootConnection();
        chosen = choice(m_RootConn.m_pConnection, printer);
        m_RootConn.CloseRootConnection();
    } catch (const _com_error&) {
        chosen = FALSE;  // the choice ends without a printer
    }
    // No printer chosen is the user's own answer, not a failure.
    if (!chosen || printer.IsEmpty())
        return TRUE;
    // The road of every print-out to a port or printer: a port to its queue or device, a print
    // service's printer through lp, a path as a file.
    CString failure;
    if (tv::print::TryCopyToPort(printer, path, FALSE, failure))
        return TRUE;
    AfxMessageBox(failure, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

BOOL CCmDlgAltE::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_ALTE_VIEW: OnBtView(); return TRUE;
    case IDC_ALTE_EDIT: OnBtEdit(); return TRUE;
    case IDC_ALTE_PRINT: OnBtPrint(); return TRUE;
    default: return CADODialog::OnCommand(wParam, lParam);
    }
}

// ---- the editor ----

CCmDlgEditFile::CCmDlgEditFile(CWnd* parent) : CADODialog(IDD_CMDLGEDITFILE, parent)
{
    InitModalIndirect(PrintTemplate(IDD_CMDLGEDITFILE), parent);
    m_bCheckRights = FALSE;
}

CCmDlgEditFile::~CCmDlgEditFile() = default;

void CCmDlgEditFile::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    if (!m_edText.GetSafeHwnd())
        m_edText.SubclassDlgItem(IDC_EDITFILE_TEXT, this);
}

BOOL CCmDlgEditFile::OnInitDialog()
{
    m_bAnsi = FALSE;
    if (m_strFileName.GetLength() <= 3) {
        CADODialog::OnInitDialog();
        SetWindowText(m_strFileName);
        return TRUE;
    }
    // Such files are read and written without code-page conversion.
    m_bAnsi = m_strFileName.Right(3).CompareNoCase(CString("DBE")) == 0;
    m_nDlgMode = 4;
    CADODialog::OnInitDialog();
    SetWindowText(m_strFileName);
    DoDataExchange(nullptr);
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(CString("ALT_E"));
    m_edText.m_bEnterNext = FALSE;
    m_pFont = CreateDeviceFont(&m_edText, "Courier", -12);
    m_edText.SetFont(m_pFont.get());

    CStdioFile file;
    if (file.Open(m_strFileName, CFile::modeRead | CFile::shareDenyNone | CFile::typeText)) {
        try {
            if (file.GetLength() > 0xFFFF) {
                file.Close();
                AfxMessageBox(m_GenData.GetMessageStr(19, CString("Max Size 64K")).strPrompt, MB_OK);
                PostMessage(WM_COMMAND, IDCANCEL);
                return TRUE;
            }
            CString text;
            CString line;
            while (file.ReadString(line)) {
                if (!m_bAnsi && !line.IsEmpty())
                    line.OemToAnsi();
                text += line + "\r\n";
            }
            file.Close();
            m_bLoading = TRUE;
            m_edText.SetLimitText(0);
            m_edText.SetWindowText(text);
            m_edText.SetSel(text.GetLength(), text.GetLength());
            m_bLoading = FALSE;
        } catch (CException* e) {
            e->Delete();
        }
        CreateStatusBar(2);
        RepositionsCtrls();
    }
    SetModified(FALSE);
    SetResizable(&m_edText);
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    m_edText.SetFocus();
    return FALSE;
}

BOOL CCmDlgEditFile::UpdateRecord()
{
    CString text;
    m_edText.GetWindowText(text);
    CStringList pieces;
    m_GenData.GetKoma(text, pieces, CString("\r\n"));
    if (pieces.IsEmpty())
        return FALSE;
    QByteArray bytes;
    for (POSITION pos = pieces.GetHeadPosition(); pos;) {
        CString piece = pieces.GetNext(pos);
        if (!m_bAnsi)
            piece.AnsiToOem();
        // Text mode: every "\n" goes to the file as CR LF.
        bytes += ToAnsi(piece).replace("\n", "\r\n");
    }
    if (!tv::AtomicWriteFile(tv::NativePath(m_strFileName), bytes)) {
        AfxMessageBox(CString("Πρόβλημα κατα την αποθήκευση του αρχείου !!!"), MB_OK);
        return FALSE;
    }
    return TRUE;
}

BOOL CCmDlgEditFile::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_EDITFILE_TEXT && HIWORD(wParam) == EN_CHANGE) {
        if (!m_bLoading)
            SetModified(TRUE);
        return TRUE;
    }
    return CADODialog::OnCommand(wParam, lParam);
}
