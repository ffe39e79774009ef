// Gallery pages of the printer definitions: the definition editor with a sample definition,
// the list of definitions, the choice of the user's printers, the copies and period prompts.
#include "tools/gallery/Gallery.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/frame/MDIDialog.h"
#include "tvframelib/print/PrinterResource.h"
#include "tvframelib/print/PrinterTemplates.h"
#include "tvframelib/print/PrtSetup.h"

#include <functional>

namespace {

// Creates the template's dialog as `dialog`, lets `fill` set it up, and draws it.
bool RenderFilled(CDialog& dialog, UINT id, const std::function<void(CDialog&)>& fill, const QString& pngPath, QString* error)
{
    // A failed creation returns before `fill`, so the fill functions can count on a dialog window,
    // though not on a particular control in it.
    if (!dialog.CreateIndirect(PrintersTemplate(id))) {
        *error = QStringLiteral("dialog %1 cannot be created").arg(id);
        return false;
    }
    dialog.ShowWindow(SW_SHOW);
    // Filling comes after showing and before drawing, so the picture has the sample values.
    fill(dialog);
    const bool ok = tv::gallery::Render(&dialog, pngPath);
    dialog.DestroyWindow();
    return ok;
}

// For templates that need no class of their own: a plain CDialog brings no behaviour of the real
// dialog, so the controls show the template's state plus whatever `fill` puts in.
bool RenderFilled(UINT id, const std::function<void(CDialog&)>& fill, const QString& pngPath, QString* error)
{
    CDialog dialog;
    return RenderFilled(dialog, id, fill, pngPath, error);
}

} // namespace

TV_GALLERY_PAGE("printers-definition")
{
    return RenderFilled(
        IDD_DLGEKTRYTHM,
        [](CDialog& d) {
            d.SetWindowText(CString("Μεταβολή εκτυπωτή EPSON"));
            d.SetDlgItemText(IDC_RYTHM_KPP_PRN, CString("EPSON"));
            d.SetDlgItemText(IDC_RYTHM_A_A, CString("1"));
            d.SetDlgItemText(IDC_RYTHM_ONO_EKT, CString("Epson LQ-590 (Αποθήκη)"));
            // Raw control bytes for the printer. Two literals are split, "\x1b" "E" and "\x1b"
            // "F", because a hex escape takes in the hex digits that follow it: "\x1bE" would be
            // read as one number. Letters such as x, j and t are not hex digits and can follow
            // directly.
            const struct {
                UINT id;
                const char* bytes;
            } codes[] = {{IDC_RYTHM_NLQ_ON, "\x1bx1"}, {IDC_RYTHM_NLQ_OFF, "\x1bx0"}, {IDC_RYTHM_EMP_ON, "\x1b" "E"},
                         {IDC_RYTHM_EMP_OFF, "\x1b" "F"}, {IDC_RYTHM_COM_ON, "\x0f"}, {IDC_RYTHM_COM_OFF, "\x12"},
                         {IDC_RYTHM_BAC_LIN, "\x1bj"}, {IDC_RYTHM_FWD_LIN, "\x1bJ"}, {IDC_RYTHM_FOR_FEE, "\x0c"},
                         {IDC_RYTHM_SETUP, "\x1b@\x1bt\xe1"}, {IDC_RYTHM_RESET_FLAG, "\x1b@"}};
            // QByteArray stops at the first zero byte, so a code containing one would be cut
            // short; none here does. StrToAsc then turns the control characters into text that an
            // edit field can show.
            for (const auto& c : codes)
                d.SetDlgItemText(int(c.id), CPrtSetup::StrToAsc(FromAnsi(QByteArray(c.bytes))));
        },
        pngPath, error);
}

TV_GALLERY_PAGE("printers-choice")
{
    return RenderFilled(
        IDD_AVAILEKT,
        [](CDialog& d) {
            // GetDlgItem gives null if the template lacks the control; the function then returns
            // and the dialog is drawn without rows. The cast itself checks nothing, so the id must
            // belong to a list control.
            auto* list = static_cast<CListCtrl*>(d.GetDlgItem(IDC_AVAILEKT_LIST));
            if (!list)
                return;
            const char* headings[] = {"A/A", "Κωδικός", "Όνομα εκτυπωτή", "Διαδρομή"};
            const int widths[] = {40, 80, 150, 110};
            // The columns come before the rows, because SetItemText needs the column it writes to.
            for (int c = 0; c < 4; ++c)
                list->InsertColumn(c, CString(headings[c]), LVCFMT_LEFT, widths[c]);
            const char* rows[][4] = {{"1", "EPSON", "Epson LQ-590", "LPT1:"}, {"2", "OKI", "Oki Μικρός", "\\\\server\\oki"}};
            for (int r = 0; r < 2; ++r) {
                // InsertItem already sets the text of column 0, so the inner loop starts at 1.
                list->InsertItem(r, CString(rows[r][0]));
                for (int c = 1; c < 4; ++c)
                    list->SetItemText(r, c, CString(rows[r][c]));
            }
            // The last argument is the mask of states to change; without both flags in it the
            // first row would not be both selected and focused.
            list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        },
        pngPath, error);
}

TV_GALLERY_PAGE("printers-copies")
{
    // One value is enough here, so the fill is a single call in place.
    return RenderFilled(IDD_CMDKARIANTIGR, [](CDialog& d) { d.SetDlgItemText(IDC_ARI_ANTIGR, CString("1")); }, pngPath, error);
}

TV_GALLERY_PAGE("printers-presentation")
{
    return RenderFilled(
        IDD_EKTFORM,
        [](CDialog& d) {
            d.SetWindowText(CString("Παρουσίαση"));
            auto* media = static_cast<CComboBox*>(d.GetDlgItem(IDC_EKTFORM_MEDIA));
            auto* printers = static_cast<CComboBox*>(d.GetDlgItem(IDC_EKTFORM_PRINTER));
            // Both combo boxes are needed: if either is missing, neither is filled.
            if (!media || !printers)
                return;
            for (const char* item : {"Οθόνη", "Εκτυπωτής", "Αρχείο"})
                media->AddString(CString(item));
            // Index 1 is the second string added, the printer, which fits the printer name
            // selected below.
            media->SetCurSel(1);
            printers->AddString(CString("EPSON"));
            printers->SetCurSel(0);
            // The file field is disabled because the chosen medium is the printer, not a file.
            d.GetDlgItem(IDC_EKTFORM_FILE)->EnableWindow(FALSE);
        },
        pngPath, error);
}

TV_GALLERY_PAGE("printers-period")
{
    return RenderFilled(
        IDD_CMASKDATE,
        [](CDialog& d) {
            // The two labels are set along with the dates, which are given as ready text in day,
            // month, year order, so no locale is needed to format them.
            d.SetDlgItemText(IDC_ASKDATE_APO_LBL, CString("Από"));
            d.SetDlgItemText(IDC_ASKDATE_EOS_LBL, CString("Έως"));
            d.SetDlgItemText(IDC_ASKDATE_APO, CString("01/01/2026"));
            d.SetDlgItemText(IDC_ASKDATE_EOS, CString("15/12/2026"));
        },
        pngPath, error);
}

TV_GALLERY_PAGE("printers-list")
{
    // With the record toolbar and the status bar the list dialog adds to its menu.
    CMDIDialog dialog;
    // Uses the overload that takes a dialog, because the bars are functions of CMDIDialog. Inside
    // the lambda `d` and `dialog` are the same object; it is captured to reach those functions,
    // which a CDialog reference does not offer.
    return RenderFilled(
        dialog, IDD_DLGEKTIPOTES,
        [&dialog](CDialog& d) {
            dialog.SetAutoMenu(FALSE);
            dialog.CreateToolBar(IDR_TVDEFTOOLBAR_RC);
            dialog.CreateStatusBar(2);
            // Called after the toolbar and the status bar exist, so that the controls are placed
            // with both bars taken into account.
            dialog.RepositionsCtrls();
            auto* list = static_cast<CListCtrl*>(d.GetDlgItem(IDC_EKTIPOTES_LIST));
            // If the list is missing, the dialog is still drawn with its bars.
            if (!list)
                return;
            const char* headings[] = {"A/A", "Κωδικός Εκτυπωτή", "Όνομα εκτυπωτή"};
            const int widths[] = {40, 120, 250};
            for (int c = 0; c < 3; ++c)
                list->InsertColumn(c, CString(headings[c]), LVCFMT_LEFT, widths[c]);
            const char* rows[][3] = {{"1", "EPSON", "Epson LQ-590 (Αποθήκη)"}, {"2", "OKI", "Oki Microline Ταμείο"}};
            for (int r = 0; r < 2; ++r) {
                // As on the choice page, the row is made with its first text, and the loop adds
                // columns 1 and 2.
                list->InsertItem(r, CString(rows[r][0]));
                for (int c = 1; c < 3; ++c)
                    list->SetItemText(r, c, CString(rows[r][c]));
            }
            list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        },
        pngPath, error);
}
