// The list print dialogs (see GLPrintDialog.h).
#include "tvframelib/lists/GLPrintDialog.h"

#include "tvframelib/lists/ListsResource.h"

#include "tvframelib/data/TVWinApp.h"

#include "platform/mfc/Controls.h"
#include "platform/win32/Path.h"

#include <QtCore/QDir>

#include <algorithm>
#include <iterator>
#include <QtGui/QPdfWriter>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

// Lets the user settle where and how a print-out goes, and turns the answer into a paint device or
// a PrintOutput. One class serves both the print and the print set-up template, with the template
// id telling its methods which controls to read; the page set-up is a second class, and each can
// open the other. Page layouts pass between them as separate objects that are taken over only on
// OK. OnOK copies the controls into the member fields, so Output and CreatePrinterDevice give the
// user's choices once DoModal has returned IDOK. Static initialisers register the dialogs with the
// spooler and the application.
IMPLEMENT_DYNAMIC(CGLPrintDialog, CDialog)
IMPLEMENT_DYNAMIC(CGLPageSetupDialog, CDialog)

BEGIN_MESSAGE_MAP(CGLPrintDialog, CDialog)
    ON_CBN_SELCHANGE(IDC_PRN_NAME, OnPrinterChange)
    ON_CBN_SELCHANGE(IDC_PRN_SETUP_NAME, OnPrinterChange)
    ON_BN_CLICKED(IDC_PRN_PROPERTIES, OnProperties)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CGLPageSetupDialog, CDialog)
    ON_BN_CLICKED(IDC_PRN_PRINTER, OnPrinter)
    ON_CBN_SELCHANGE(IDC_PRN_PAPER_SIZE, ShowSample)
    ON_BN_CLICKED(IDC_PRN_RADIO1, ShowSample)
    ON_BN_CLICKED(IDC_PRN_RADIO2, ShowSample)
END_MESSAGE_MAP()

namespace {

// Listed only when there is no printer at all. SelectedPrinter turns it back into an empty name,
// which stands for PDF output in the rest of the dialog.
const char16_t* const kPdfEntry = u"PDF";

CString DefaultPdfFile()
{
    return CString(QDir(QDir::tempPath()).filePath(QStringLiteral("Εκτύπωση.pdf")));
}

// The print-outs of the platform (browser, workbooks, documents, reports) ask this dialog
// where to print when they have no printer.
BOOL PromptForOutput(tv::print::PrintOutput& output)
{
    // Output hands back no selection or page range, so the flags grey both out here.
    CGLPrintDialog dialog(FALSE, PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIES);
    // An empty printer or file keeps what the constructor chose, the default printer and the PDF
    // in the temporary folder.
    if (!output.printer.isEmpty())
        dialog.m_strPrinter = CString(output.printer);
    if (!output.file.isEmpty())
        dialog.m_strOutputFile = CString(output.file);
    // The lower bound comes before the cast: a count of -1 would become 4294967295 as a UINT,
    // while this gives 1.
    dialog.m_pd.nCopies = static_cast<UINT>(std::max(1, output.copies));
    if (dialog.DoModal() != IDOK)
        return FALSE;
    // Reached only on OK; a cancelled dialog leaves the caller's values as they were.
    output = dialog.Output();
    return TRUE;
}

// The comma expression runs the registration during static initialisation; the true merely gives
// the variable a value, and nothing reads it.
[[maybe_unused]] const bool g_promptRegistered = (tv::print::SetPrintOutputPrompt(PromptForOutput), true);

// The page a dialog shows when it has none of its own: A4 upright with 10 mm margins.
QPageLayout DefaultLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

// The application's printer: its name and its paper and orientation (no margins); false when
// there is no printer at all.
bool ApplicationPrinter(CString& name, QPageLayout& layout)
{
    HGLOBAL names = nullptr, mode = nullptr;
    if (!tv::print::GetPrinterDeviceDefaults(&names, &mode) || !ReadDevNames(names, nullptr, &name, nullptr))
        return false;
    // A device mode that yields no layout does not count as failure: the printer's name still
    // stands, with A4 upright and zero margins.
    layout = tv::print::DevModeLayout(mode).value_or(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    return true;
}

// The application's print and page set-up commands open the library's dialogs.
class LibraryPrintSetupDialogs final : public tv::data::IPrintSetupDialogs {
public:
    INT_PTR RunPrintSetup(DWORD flags) override
    {
        // Goes through DoPrintDialog and not DoModal, because OK here has to change the
        // application's printer.
        CGLPrintDialog dialog(TRUE, flags);
        return tv::print::DoPrintDialog(dialog);
    }

    INT_PTR RunPageSetup(DWORD flags, const RECT& margins) override
    {
        CGLPageSetupDialog dialog(flags);
        // Without PSD_MARGINS the rectangle is not read, and the dialog keeps its 10 mm margins.
        if (flags & PSD_MARGINS)
            dialog.SetMargins(margins);
        return dialog.DoModal();
    }
};

// Defined above its registration because statics of one file are initialised in order, and it must
// last as long as the registered pointer is used.
LibraryPrintSetupDialogs g_setupDialogs;
[[maybe_unused]] const bool g_setupDialogsRegistered = (tv::data::SetPrintSetupDialogs(&g_setupDialogs), true);

// The papers of the paper-size boxes, in their order.
constexpr QPageSize::PageSizeId kPapers[] = {QPageSize::A4, QPageSize::A3, QPageSize::Letter};

// Lists the papers in `box` (each by its short key, "Letter", or by its full name; a sorted
// box puts them in its own order) with `current` chosen, A4 when it is none of them.
void FillPapers(CComboBox* box, bool fullNames, const QPageSize& current)
{
    for (const QPageSize::PageSizeId id : kPapers) {
        const QPageSize paper(id);
        // The index comes from AddString and not from the loop: a sorted box puts A3 before A4, so
        // A4 moves from 0 to 1 as A3 is added. The id travels as item data for the same reason.
        const int at = box->AddString(CString(fullNames ? paper.name() : paper.key()));
        box->SetItemData(at, static_cast<DWORD_PTR>(id));
    }
    // A paper outside the list, such as A5, selects A4.
    const QPageSize::PageSizeId wanted = std::find(std::begin(kPapers), std::end(kPapers), current.id()) != std::end(kPapers)
                                             ? current.id()
                                             : QPageSize::A4;
    for (int i = 0; i < box->GetCount(); ++i)
        if (box->GetItemData(i) == static_cast<DWORD_PTR>(wanted))
            box->SetCurSel(i);
}

// The paper chosen in a box FillPapers filled; A4 when none is.
QPageSize ChosenPaper(CComboBox* box)
{
    // A null box and a box without a selection both end as -1, hence as A4.
    const int at = box ? box->GetCurSel() : -1;
    return QPageSize(at >= 0 ? static_cast<QPageSize::PageSizeId>(box->GetItemData(at)) : QPageSize::A4);
}

} // namespace

// nTemplateId is what later methods test to know which dialog this is, so it must not change after
// construction. The flags are only added to, so a template flag from the caller may stay set
// without effect on that choice.
CGLPrintDialog::CGLPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent)
    : CDialog(printSetupOnly ? IDD_GLPRINTSETUP_DLG : IDD_GLPRINT_DLG, parent), m_strOutputFile(DefaultPdfFile())
{
    m_pd.Flags = flags | (printSetupOnly ? PD_ENABLESETUPTEMPLATE : PD_ENABLEPRINTTEMPLATE);
    m_pd.nTemplateId = printSetupOnly ? IDD_GLPRINTSETUP_DLG : IDD_GLPRINT_DLG;
    m_strPrinter = CString(tv::print::DefaultPrinterName());
}

QStringList CGLPrintDialog::PrinterNames()
{
    return tv::print::PrinterNames();
}

// Fills the controls from the member fields, so a caller sets the printer, copies, orientation and
// layout before DoModal.
BOOL CGLPrintDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* names = static_cast<CComboBox*>(GetDlgItem(m_pd.nTemplateId == IDD_GLPRINT_DLG ? IDC_PRN_NAME : IDC_PRN_SETUP_NAME));
    if (names) {
        for (const QString& name : PrinterNames())
            names->AddString(CString(name));
        // With this entry the box is never empty, so row 0 below exists in every case.
        if (names->GetCount() == 0)
            names->AddString(kPdfEntry);
        // An empty name takes the first row, and so does a name that is no longer listed:
        // FindStringExact answers -1 and the next line turns it into 0.
        const int at = m_strPrinter.IsEmpty() ? 0 : names->FindStringExact(-1, m_strPrinter.GetString());
        names->SetCurSel(at < 0 ? 0 : at);
    }
    if (m_pd.nTemplateId == IDD_GLPRINTSETUP_DLG) {
        // The radio ids have two meanings: upright and landscape in the set-up template, but the
        // print range in the other one. Code that reads them has to check the template first.
        CheckRadioButton(IDC_PRN_RADIO1, IDC_PRN_RADIO2,
                         m_orientation == QPageLayout::Landscape ? IDC_PRN_RADIO2 : IDC_PRN_RADIO1);
    } else {
        CheckRadioButton(IDC_PRN_RADIO1, IDC_PRN_RADIO3, IDC_PRN_RADIO1);
        // What the print-out cannot do is not offered (greyed, as the system's dialog does).
        const BOOL pages = (m_pd.Flags & PD_NOPAGENUMS) ? FALSE : TRUE;
        for (int id : {IDC_PRN_RADIO3, IDC_PRN_LABEL_FROM, IDC_PRN_FROM, IDC_PRN_LABEL_TO, IDC_PRN_TO})
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(pages);
        if (CWnd* selection = GetDlgItem(IDC_PRN_RADIO2))
            selection->EnableWindow((m_pd.Flags & PD_NOSELECTION) ? FALSE : TRUE);
    }
    SetDlgItemInt(IDC_PRN_FROM, m_pd.nFromPage, FALSE);
    SetDlgItemInt(IDC_PRN_TO, m_pd.nToPage, FALSE);
    SetDlgItemInt(IDC_PRN_COPIES, m_pd.nCopies, FALSE);
    if (auto* sizes = static_cast<CComboBox*>(GetDlgItem(IDC_PRN_PAPER_SIZE)))
        FillPapers(sizes, false, m_pLayout ? m_pLayout->pageSize() : QPageSize(QPageSize::A4));
    if (auto* sources = static_cast<CComboBox*>(GetDlgItem(IDC_PRN_PAPER_SOURCE))) {
        sources->AddString(u"Αυτόματη επιλογή");
        sources->SetCurSel(0);
    }
    // Comes last because it reads the selection made in the printer box above.
    ShowPrinter();
    return TRUE;
}

void CGLPrintDialog::OnPrinterChange()
{
    ShowPrinter();
}

// Reads the live control, so it works only while the window exists; after OK the answer is in
// m_strPrinter. Empty means PDF output or no selection.
CString CGLPrintDialog::SelectedPrinter()
{
    auto* names = static_cast<CComboBox*>(GetDlgItem(m_pd.nTemplateId == IDD_GLPRINT_DLG ? IDC_PRN_NAME : IDC_PRN_SETUP_NAME));
    CString name;
    if (names && names->GetCurSel() >= 0)
        names->GetLBText(names->GetCurSel(), name);
    return name == CString(kPdfEntry) ? CString() : name;
}

void CGLPrintDialog::OnProperties()
{
    CGLPageSetupDialog page(0x800A, this);
    page.m_strPrinter = SelectedPrinter();
    // In the set-up the user may have clicked a button since the field was last written, so the
    // button counts. The print template has no orientation buttons, so there the field does.
    const bool landscape = m_pd.nTemplateId == IDD_GLPRINTSETUP_DLG ? IsDlgButtonChecked(IDC_PRN_RADIO2) == BST_CHECKED
                                                                    : m_orientation == QPageLayout::Landscape;
    // The layout is taken in this order: the one already chosen here, the one the page dialog took
    // from the application's printer, then A4 with 10 mm margins.
    if (m_pLayout)
        page.m_pLayout = std::make_unique<QPageLayout>(*m_pLayout);
    else if (!page.m_pLayout)
        page.m_pLayout = std::make_unique<QPageLayout>(DefaultLayout());
    page.m_pLayout->setOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (page.DoModal() != IDOK || !page.m_pLayout)
        return;
    m_pLayout = std::move(page.m_pLayout);
    m_orientation = m_pLayout->orientation();
    // OnOK reads the orientation back from these buttons, so without this step the old button
    // would overrule the one just chosen in the page dialog.
    if (m_pd.nTemplateId == IDD_GLPRINTSETUP_DLG)
        CheckRadioButton(IDC_PRN_RADIO1, IDC_PRN_RADIO2,
                         m_orientation == QPageLayout::Landscape ? IDC_PRN_RADIO2 : IDC_PRN_RADIO1);
}

void CGLPrintDialog::ShowPrinter()
{
    const CString name = SelectedPrinter();
    const QPrinterInfo info = QPrinterInfo::printerInfo(name.qt());
    // An empty name gives a null info as well, so the name test is what separates this case from
    // the PDF case below.
    if (!name.IsEmpty() && info.isNull()) {
        // A printer of the program's own list.
        SetDlgItemText(IDC_PRN_STATUS, u"Έτοιμος");
        SetDlgItemText(IDC_PRN_TYPE, name);
        SetDlgItemText(IDC_PRN_WHERE, u"");
        SetDlgItemText(IDC_PRN_COMMENT, u"");
        return;
    }
    if (info.isNull()) {
        SetDlgItemText(IDC_PRN_STATUS, u"Έτοιμος");
        SetDlgItemText(IDC_PRN_TYPE, u"Αρχείο PDF");
        SetDlgItemText(IDC_PRN_WHERE, m_strOutputFile);
        SetDlgItemText(IDC_PRN_COMMENT, u"");
        return;
    }
    // Only Idle shows as ready; Active, Aborted and Error share the busy text.
    SetDlgItemText(IDC_PRN_STATUS, info.state() == QPrinter::Idle ? CString("Έτοιμος") : CString("Απασχολημένος"));
    SetDlgItemText(IDC_PRN_TYPE, CString(info.makeAndModel()));
    SetDlgItemText(IDC_PRN_WHERE, CString(info.location()));
    SetDlgItemText(IDC_PRN_COMMENT, CString(info.description()));
}

// Reads all controls before the base handler, which closes the dialog.
void CGLPrintDialog::OnOK()
{
    m_strPrinter = SelectedPrinter();
    m_bPrintToFile = IsDlgButtonChecked(IDC_PRN_TOFILE) == BST_CHECKED;
    m_bCollate = IsDlgButtonChecked(IDC_PRN_COLLATE) == BST_CHECKED;
    BOOL ok = FALSE;
    const UINT copies = GetDlgItemInt(IDC_PRN_COPIES, &ok, FALSE);
    // A blank, non-numeric or zero entry becomes one copy.
    m_pd.nCopies = ok && copies > 0 ? copies : 1;
    m_pd.nFromPage = GetDlgItemInt(IDC_PRN_FROM, nullptr, FALSE);
    m_pd.nToPage = GetDlgItemInt(IDC_PRN_TO, nullptr, FALSE);
    if (m_pd.nTemplateId == IDD_GLPRINTSETUP_DLG) {
        m_orientation = IsDlgButtonChecked(IDC_PRN_RADIO2) == BST_CHECKED ? QPageLayout::Landscape : QPageLayout::Portrait;
        // The paper chosen here, with the margins chosen before.
        const QMarginsF margins = m_pLayout ? m_pLayout->margins(QPageLayout::Millimeter) : QMarginsF();
        // The margins were copied out first because this assignment replaces the layout they came
        // from. A Letter layout with 10 mm margins, with A3 and landscape picked, becomes A3
        // landscape with 10 mm.
        m_pLayout = std::make_unique<QPageLayout>(ChosenPaper(static_cast<CComboBox*>(GetDlgItem(IDC_PRN_PAPER_SIZE))), m_orientation,
                                                  margins, QPageLayout::Millimeter);
    }
    // Keeps the layout and m_orientation in step when the layout came from elsewhere with another
    // orientation.
    if (m_pLayout)
        m_pLayout->setOrientation(m_orientation);
    CDialog::OnOK();
}

std::unique_ptr<QPagedPaintDevice> CGLPrintDialog::CreatePrinterDevice() const
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(m_strPrinter.qt());
    // A name Qt does not know, the empty one included, leads to the PDF file just as the check box
    // does.
    if (info.isNull() || m_bPrintToFile) {
        auto pdf = std::make_unique<QPdfWriter>(tv::NativePath(m_strOutputFile.qt()));
        // At 300 dots per inch an A4 page is about 2480 dots wide (210 / 25.4 * 300), before
        // margins.
        pdf->setResolution(300);
        if (m_pLayout)
            pdf->setPageLayout(*m_pLayout);
        else
            pdf->setPageSize(QPageSize(QPageSize::A4));
        // Set after the layout so that m_orientation wins, and so that it also applies when there
        // is no layout.
        pdf->setPageOrientation(m_orientation);
        pdf->setTitle(QStringLiteral("Εκτύπωση"));
        return pdf;
    }
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // Copies and collation reach only a real printer; the PDF branch does not use them.
    printer->setCopyCount(static_cast<int>(m_pd.nCopies));
    printer->setCollateCopies(m_bCollate);
    if (m_pLayout)
        printer->setPageLayout(*m_pLayout);
    printer->setPageOrientation(m_orientation);
    if (!printer->isValid())
        return nullptr;
    return printer;
}

tv::print::PrintOutput CGLPrintDialog::Output() const
{
    tv::print::PrintOutput output;
    // An empty printer name tells the receiver to write the file, so the name is held back when
    // printing to a file was checked.
    if (!m_bPrintToFile)
        output.printer = m_strPrinter.qt();
    output.file = m_strOutputFile.qt();
    output.copies = static_cast<int>(std::max<UINT>(1, m_pd.nCopies));
    // Without a layout an upright page leaves output.layout unset. Landscape needs a layout to
    // carry it, so an A4 one with zero margins is made.
    if (m_pLayout)
        output.layout = *m_pLayout;
    else if (m_orientation == QPageLayout::Landscape)
        output.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF());
    if (output.layout)
        output.layout->setOrientation(m_orientation);
    return output;
}

// ---- page set-up ------------------------------------------------------------------------------------------

CGLPageSetupDialog::CGLPageSetupDialog(DWORD flags, CWnd* parent)
    : CDialog(IDD_GLPAGESETUP_DLG, parent), m_dwFlags(flags | PSD_ENABLEPAGESETUPTEMPLATE)
{
    // Without a printer m_pLayout stays null, and SetMargins and OnInitDialog fall back on
    // DefaultLayout.
    QPageLayout layout;
    if (!ApplicationPrinter(m_strPrinter, layout))
        return;
    // The printer's layout comes without usable margins, so the default ones are put in: an A3
    // landscape printer starts as A3 landscape with 10 mm.
    m_pLayout = std::make_unique<QPageLayout>(layout.pageSize(), layout.orientation(), DefaultLayout().margins(),
                                              QPageLayout::Millimeter);
}

void CGLPageSetupDialog::SetMargins(const RECT& margins)
{
    // The factor turns the caller's unit into millimetres: 1000 hundredths of a millimetre give 10
    // mm, 1000 thousandths of an inch give 25.4 mm.
    const double mm = (m_dwFlags & PSD_INHUNDREDTHSOFMILLIMETERS) ? 0.01 : 0.0254;
    if (!m_pLayout)
        m_pLayout = std::make_unique<QPageLayout>(DefaultLayout());
    // setMargins reads its numbers in the layout's current unit, so the unit goes first; in
    // points, a 10 would mean about 3.5 mm.
    m_pLayout->setUnits(QPageLayout::Millimeter);
    m_pLayout->setMargins(QMarginsF(margins.left * mm, margins.top * mm, margins.right * mm, margins.bottom * mm));
}

BOOL CGLPageSetupDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    const QPageLayout layout = m_pLayout ? *m_pLayout : DefaultLayout();
    if (auto* sizes = static_cast<CComboBox*>(GetDlgItem(IDC_PRN_PAPER_SIZE)))
        FillPapers(sizes, true, layout.pageSize());
    if (auto* sources = static_cast<CComboBox*>(GetDlgItem(IDC_PRN_PAPER_SOURCE))) {
        sources->AddString(u"Αυτόματη επιλογή");
        sources->SetCurSel(0);
    }
    CheckRadioButton(IDC_PRN_RADIO1, IDC_PRN_RADIO2,
                     layout.orientation() == QPageLayout::Landscape ? IDC_PRN_RADIO2 : IDC_PRN_RADIO1);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    // Rounds to whole millimetres, so 25.4 shows as 25. OnOK reads the fields back, which means 25
    // is what remains after OK.
    auto show = [this](int id, double mm) {
        CString text;
        text.Format("%d", static_cast<int>(mm + 0.5));
        SetDlgItemText(id, text);
    };
    show(IDC_PRN_MARGIN_LEFT, m.left());
    show(IDC_PRN_MARGIN_RIGHT, m.right());
    show(IDC_PRN_MARGIN_TOP, m.top());
    show(IDC_PRN_MARGIN_BOTTOM, m.bottom());
    if (CWnd* sample = GetDlgItem(IDC_PRN_SAMPLE)) {
        // Taken once, before ShowSample first resizes the control; measuring later would use the
        // shrunken page as its box. The client conversion is needed because MoveWindow places a
        // child in its parent's client coordinates.
        sample->GetWindowRect(&m_sampleBox);
        ScreenToClient(&m_sampleBox);
        CRect shadow;
        if (CWnd* right = GetDlgItem(IDC_PRN_SHADOW_RIGHT)) {
            right->GetWindowRect(&shadow);
            // The right shadow's width serves as the thickness of both shadows; without that
            // control it stays 0.
            m_shadow = shadow.Width();
        }
    }
    ShowSample();
    return TRUE;
}

void CGLPageSetupDialog::ShowSample()
{
    CWnd* sample = GetDlgItem(IDC_PRN_SAMPLE);
    if (!sample || m_sampleBox.IsRectEmpty())
        return;
    QSizeF paper = ChosenPaper(static_cast<CComboBox*>(GetDlgItem(IDC_PRN_PAPER_SIZE))).size(QPageSize::Point);
    if (IsDlgButtonChecked(IDC_PRN_RADIO2) == BST_CHECKED)
        paper.transpose();
    // An empty size would make the divisions below divide by zero.
    if (paper.isEmpty())
        return;
    // The smaller ratio lets the whole page fit. For A4 (595 x 842 points) in a 100 x 100 box it
    // is about 0.119, giving a page 71 wide and 100 high, set 14 pixels in from the left.
    const double scale = std::min(m_sampleBox.Width() / paper.width(), m_sampleBox.Height() / paper.height());
    const int width = std::max(1, static_cast<int>(paper.width() * scale + 0.5));
    const int height = std::max(1, static_cast<int>(paper.height() * scale + 0.5));
    const int left = m_sampleBox.left + (m_sampleBox.Width() - width) / 2;
    const int top = m_sampleBox.top + (m_sampleBox.Height() - height) / 2;
    sample->MoveWindow(left, top, width, height);
    // Each shadow starts m_shadow further along its edge than the page does, so the page seems to
    // float, and the two meet in the bottom right corner.
    if (CWnd* right = GetDlgItem(IDC_PRN_SHADOW_RIGHT))
        right->MoveWindow(left + width, top + m_shadow, m_shadow, height);
    if (CWnd* bottom = GetDlgItem(IDC_PRN_SHADOW_BOTTOM))
        bottom->MoveWindow(left + m_shadow, top + height, width, m_shadow);
}

void CGLPageSetupDialog::OnOK()
{
    const QPageSize size = ChosenPaper(static_cast<CComboBox*>(GetDlgItem(IDC_PRN_PAPER_SIZE)));
    const auto orientation = IsDlgButtonChecked(IDC_PRN_RADIO2) == BST_CHECKED ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Whole millimetres only; a field without a number counts as 0.
    auto mm = [this](int id) { return static_cast<double>(GetDlgItemInt(id, nullptr, FALSE)); };
    m_pLayout = std::make_unique<QPageLayout>(
        size, orientation, QMarginsF(mm(IDC_PRN_MARGIN_LEFT), mm(IDC_PRN_MARGIN_TOP), mm(IDC_PRN_MARGIN_RIGHT), mm(IDC_PRN_MARGIN_BOTTOM)),
        QPageLayout::Millimeter);
    CDialog::OnOK();
}

void CGLPageSetupDialog::OnPrinter()
{
    // Run with DoModal and not DoPrintDialog, so choosing a printer here does not change the
    // application's printer.
    CGLPrintDialog setup(TRUE, 0, this);
    setup.m_strPrinter = m_strPrinter;
    setup.m_orientation = IsDlgButtonChecked(IDC_PRN_RADIO2) == BST_CHECKED ? QPageLayout::Landscape : QPageLayout::Portrait;
    auto* sizes = static_cast<CComboBox*>(GetDlgItem(IDC_PRN_PAPER_SIZE));
    // The set-up starts from what the page dialog shows now. Zero margins do no harm because only
    // paper and orientation are read back; this dialog's margins stay in its own fields.
    setup.m_pLayout = std::make_unique<QPageLayout>(ChosenPaper(sizes), setup.m_orientation, QMarginsF(), QPageLayout::Millimeter);
    if (setup.DoModal() != IDOK)
        return;
    m_strPrinter = setup.m_strPrinter;
    CheckRadioButton(IDC_PRN_RADIO1, IDC_PRN_RADIO2,
                     setup.m_orientation == QPageLayout::Landscape ? IDC_PRN_RADIO2 : IDC_PRN_RADIO1);
    if (sizes && setup.m_pLayout) {
        // FillPapers appends, so without emptying the box each paper would be listed twice.
        sizes->ResetContent();
        FillPapers(sizes, true, setup.m_pLayout->pageSize());
    }
    // Selecting by code sends no change notice in Win32, so the sample has to be refreshed by
    // hand.
    ShowSample();
}

CString tv::print::PrintFailureText(const CPrinterDC& dc, const QString& file)
{
    CString text;
    if (!file.isEmpty())
        text.Format(CString("Το αρχείο %s δεν μπορεί να δημιουργηθεί."), CString(tv::WindowsPath(file)).GetString());
    else
        text = CString("Η εκτύπωση δεν ολοκληρώθηκε.");
    if (!dc.ErrorText().isEmpty())
        text += CString("\n") + CString(dc.ErrorText());
    return text;
}

INT_PTR tv::print::DoPrintDialog(CGLPrintDialog& dialog)
{
    QPageLayout layout;
    // Replaces the printer, orientation and layout the caller may have set. Without an application
    // printer the dialog's own values stay.
    if (ApplicationPrinter(dialog.m_strPrinter, layout)) {
        dialog.m_orientation = layout.orientation();
        dialog.m_pLayout = std::make_unique<QPageLayout>(layout);
    }
    const INT_PTR result = dialog.DoModal();
    if (result != IDOK)
        return result;
    const PrintOutput output = dialog.Output();
    // The PDF choice gives no names handle, hence no mode either, and the application's printer is
    // left alone.
    HGLOBAL names = output.printer.isEmpty() ? nullptr : PrinterDevNames(output.printer);
    HGLOBAL mode = names ? OutputDevMode(output) : nullptr;
    // SelectPrinter gets both handles or neither. If only the names could be built they are freed
    // here; GlobalFree ignores a null handle.
    if (mode)
        SelectPrinter(names, mode, TRUE);
    else
        GlobalFree(names);
    return result;
}
