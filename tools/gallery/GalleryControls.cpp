// The controls of the library: one dialog holding every data-entry control, label and button,
// and the library's message box.
#include "tools/gallery/Gallery.h"

#include "platform/mfc/Dialog.h"
#include "platform/mfc/MsgBox.h"
#include "platform/rc/Resources.h"
#include "tvframelib/controls/DigitStatic.h"
#include "tvframelib/controls/PictureStatic.h"
#include "tvframelib/controls/RadioGroup.h"
#include "tvframelib/controls/StaticLink.h"
#include "tvframelib/controls/XButton.h"
#include "tvframelib/controls/XCBPreset.h"
#include "tvframelib/controls/XCheck.h"
#include "tvframelib/controls/XComboBox.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/controls/XMenuButton.h"
#include "tvframelib/controls/XMsgBox.h"
#include "tvframelib/controls/XStatic.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtWidgets/QWidget>
#include <memory>

namespace {

// A dialog that makes its controls in dialog units when it starts.
class ControlsDialog : public CDialog {
public:
    // Creates the controls by hand, since the template holds none. Rows run from top to bottom,
    // and the controls are filled as they are made; the shared font and the focus come last, when
    // the windows exist.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Turns a position and size in dialog units into a pixel rectangle. at(90, 5, 150, 13) is
        // first the rectangle from (90, 5) to (240, 18); MapDialogRect then scales it by the
        // dialog font, so a font with base units of 6 by 13 would make 80 units wide 120 pixels.
        auto at = [this](int x, int y, int cx, int cy) {
            CRect r(x, y, x + cx, y + cy);
            MapDialogRect(&r);
            return r;
        };
        const DWORD child = WS_CHILD | WS_VISIBLE;

        m_caption.Create(u"Κατάσταση σύνδεσης:", child, at(7, 7, 80, 10), this, 1001);
        m_state.Create(u"Συνδέθηκε με τον προμηθευτή", child | SS_CENTER, at(90, 5, 150, 13), this, 1002);
        m_state.SetFontAttr(CString(), 9, FW_BOLD, -1);
        m_state.SetColors(RGB(255, 255, 255), RGB(0, 70, 140), RGB(0, 0, 0));
        m_link.Create(u"www.tvsuite.gr", child | SS_NOTIFY, at(250, 7, 70, 10), this, 1003);
        if (QWidget* w = m_link.GetWidget()) {
            QPalette p = w->palette();
            p.setColor(QPalette::WindowText, QColor(0, 0, 200));
            w->setPalette(p);
            QFont f = w->font();
            f.setUnderline(true);
            w->setFont(f);
        }

        m_editLabel.Create(u"Προμηθευτής:", child, at(7, 24, 50, 10), this, 1020);
        m_edit.Create(child | WS_TABSTOP | WS_BORDER, at(60, 22, 260, 12), this, 1021);
        m_edit.SetWindowText(u"Φαρμακαποθήκη Αττικής Α.Ε.");
        m_comboLabel.Create(u"Τρόπος:", child, at(7, 40, 50, 10), this, 1004);
        // For a drop-down list the height covers the opened list too, so 80 units reach past the
        // rows below although the closed box takes one line.
        m_combo.Create(child | WS_TABSTOP | CBS_DROPDOWNLIST, at(60, 38, 110, 80), this, 1005);
        for (const char* text : {"Μέσω μόντεμ", "Μέσω διαδικτύου", "Σε αρχείο"})
            m_combo.AddString(CString(text));
        // The list has no CBS_SORT, so index 1 is the second string added, "Μέσω διαδικτύου".
        m_combo.SetCurSel(1);
        m_presetLabel.Create(u"Εξαγωγή σε:", child, at(180, 40, 50, 10), this, 1006);
        m_preset.Create(child | WS_TABSTOP | CBS_DROPDOWNLIST, at(232, 38, 88, 80), this, 1007);
        // No strings are added by hand: the kind passed here selects the preset's contents. It
        // follows Create, as a list needs its window before it can be filled.
        m_preset.OnInit(1, CXCBPreset::cbtExportFormat);

        m_check.Create(u"Αυτόματη αποστολή παραγγελίας", child | WS_TABSTOP | BS_AUTOCHECKBOX, at(7, 58, 160, 10), this, 1008);
        m_check.SetCheck(BST_CHECKED);
        m_check2.Create(u"Εκτύπωση μετά την αποστολή", child | WS_TABSTOP | BS_AUTOCHECKBOX, at(170, 58, 150, 10), this, 1009);

        m_group.Create(u"Γραμμή σύνδεσης", child | BS_GROUPBOX, at(7, 74, 150, 52), this, 1010);
        // WS_GROUP stands on the first radio button alone, which makes the three one group:
        // checking one clears the other two. Giving it to another of them would split the group.
        m_radio1.Create(u"Τονική κλήση", child | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, at(15, 86, 130, 10), this, 1011);
        m_radio2.Create(u"Παλμική κλήση", child | BS_AUTORADIOBUTTON, at(15, 98, 130, 10), this, 1012);
        m_radio3.Create(u"Χωρίς τόνο κλήσης", child | BS_AUTORADIOBUTTON, at(15, 110, 130, 10), this, 1013);
        // Comes after the three buttons are created, since it has one of them to check.
        m_group.SetRadio(2);

        m_digits.Create(u"", child, at(165, 76, 80, 24), this, 1014);
        m_digits.SetDrawFaded(TRUE);
        m_digits.Display(CString("12:34"));
        m_picture.Create(u"", child, at(250, 76, 70, 50), this, 1015);
        // Without a temporary folder the picture control stays empty and the rest of the dialog is
        // still built.
        if (m_folder.isValid()) {
            QImage logo(140, 100, QImage::Format_RGB32);
            QPainter painter(&logo);
            QLinearGradient gradient(0, 0, 140, 100);
            gradient.setColorAt(0, QColor(0, 110, 60));
            gradient.setColorAt(1, QColor(120, 200, 120));
            painter.fillRect(logo.rect(), gradient);
            painter.setPen(Qt::white);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold));
            painter.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("Φαρμακείο"));
            // The painter is still in scope here, so it is ended by hand to finish the drawing
            // before the image is saved.
            painter.end();
            const QString path = m_folder.filePath(QStringLiteral("logo.png"));
            // LoadPicture is given a path, so the drawn image has to pass through a file. The
            // folder is a member, which keeps the file on disk after this method returns.
            logo.save(path);
            m_picture.LoadPicture(CString(path));
        }
        m_status.Create(u"00:00:05", child, at(165, 104, 80, 10), this, 1016);
        m_status.SetColors(RGB(120, 0, 0), static_cast<DWORD>(-1), static_cast<DWORD>(-1));

        m_send.Create(u"Αποστολή", child | WS_TABSTOP | BS_PUSHBUTTON, at(7, 134, 60, 16), this, 1017);
        m_icon.Create(u"", child | WS_TABSTOP | BS_PUSHBUTTON, at(72, 130, 24, 24), this, 1018);
        QPixmap glyph(16, 16);
        // The glyph is added below with CLR_NONE, so no colour is masked out; filling the
        // background with the button face colour lets it blend into the button. A face colour of 0
        // is replaced by white.
        glyph.fill(GetSysColor(COLOR_BTNFACE) == 0 ? Qt::white : tv::ToQColor(GetSysColor(COLOR_BTNFACE)));
        {
            // The inner block ends the painter before the pixmap is handed to the bitmap.
            QPainter p(&glyph);
            p.setBrush(QColor(0, 120, 200));
            p.setPen(Qt::NoPen);
            p.drawEllipse(2, 2, 12, 12);
        }
        // The cell size has to match the 16 x 16 glyph. The list starts empty and grows by ten
        // images at a time.
        m_icon.GetImageList().Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 10);
        CBitmap bitmap;
        bitmap.SetPixmap(glyph);
        m_icon.GetImageList().Add(&bitmap, CLR_NONE);
        m_menu.Create(u"Εξαγωγή ▾", child | WS_TABSTOP | BS_PUSHBUTTON, at(102, 134, 60, 16), this, 1019);
        // The menu commands take ids 1101 and 1102, clear of the control ids 1001 to 1021.
        m_menu.AddMenuItem(1101, CString("Σε Excel"));
        m_menu.AddMenuItem(1102, CString("Σε κείμενο"));
        // IDOK and IDCANCEL are the ids to which CDialog ties Enter and Esc; BS_DEFPUSHBUTTON
        // gives this button the default look.
        m_ok.Create(u"ΟΚ", child | WS_TABSTOP | BS_DEFPUSHBUTTON, at(200, 134, 56, 16), this, IDOK);
        m_cancel.Create(u"Άκυρο", child | WS_TABSTOP | BS_PUSHBUTTON, at(264, 134, 56, 16), this, IDCANCEL);
        // Controls created in code do not take the dialog's font by themselves, so it is handed to
        // them here. m_state has its own font from SetFontAttr and is left out, as are the digits,
        // picture, status and icon controls. A new text control has to be added to this list.
        for (CWnd* w : std::initializer_list<CWnd*>{&m_caption, &m_link, &m_editLabel, &m_edit, &m_comboLabel, &m_combo, &m_presetLabel, &m_preset,
                                                   &m_check, &m_check2, &m_group, &m_radio1, &m_radio2, &m_radio3,
                                                   &m_send, &m_menu, &m_ok, &m_cancel})
            w->SetFont(GetFont());
        m_edit.SetFocus();
        // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move
        // the focus to the first tab stop.
        return FALSE;
    }

    CXStatic m_caption, m_state, m_editLabel, m_comboLabel, m_presetLabel, m_status;
    CXEdit m_edit;
    CStaticLink m_link;
    CXComboBox m_combo;
    CXCBPreset m_preset;
    CXCheck m_check, m_check2;
    CRadioGroup m_group;
    // Radio buttons are made from the check class too; the BS_AUTORADIOBUTTON style passed to
    // Create makes the difference.
    CXCheck m_radio1, m_radio2, m_radio3;
    CDigitStatic m_digits;
    CPictureStatic m_picture;
    CXButton m_send;
    CXIconButton m_icon;
    CXMenuButton m_menu;
    CButton m_ok, m_cancel;
    // Holds logo.png for m_picture and deletes it together with the dialog object.
    QTemporaryDir m_folder;
};

tv::rc::DialogTemplate ControlsTemplate()
{
    tv::rc::DialogTemplate t;
    // In dialog units. The rightmost controls end at 320 and the lowest, the icon button, at 154,
    // so wider or added rows need these two numbers raised.
    t.cx = 328;
    t.cy = 158;
    // DS_SETFONT makes the face and size below count. They also fix the size of a dialog unit, so
    // changing the font rescales the whole layout.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
    t.caption = QStringLiteral("Ρυθμίσεις παραγγελιών");
    t.fontFace = QStringLiteral("MS Sans Serif");
    t.fontSize = 8;
    return t;
}

} // namespace

TV_GALLERY_PAGE("controls-dialog")
{
    const tv::rc::DialogTemplate t = ControlsTemplate();
    ControlsDialog dialog;
    // OnInitDialog runs within this call and builds the controls, so the dialog is complete when
    // it returns.
    if (!dialog.CreateIndirect(&t)) {
        *error = QStringLiteral("the controls dialog cannot be created");
        return false;
    }
    dialog.ShowWindow(SW_SHOW);
    const bool ok = tv::gallery::Render(&dialog, pngPath);
    dialog.DestroyWindow();
    return ok;
}

TV_GALLERY_PAGE("controls-msgbox")
{
    bool ok = false;
    // MessageBoxInt blocks until the box is closed, so the drawing has to happen from inside it:
    // the hook receives the running dialog, draws it and ends it with IDCANCEL. Without EndDialog
    // the call below would wait for a user.
    tv::SetModalHook([&](CDialog* dialog) {
        ok = tv::gallery::Render(dialog, pngPath);
        dialog->EndDialog(IDCANCEL);
    });
    CXMsgBox box;
    box.MessageBoxInt(nullptr, u"Η παραγγελία δεν στάλθηκε στον προμηθευτή.\nΝα γίνει νέα προσπάθεια σύνδεσης;",
                      u"Αποστολή παραγγελίας", MB_YESNOCANCEL | MB_ICONQUESTION | MB_HELP);
    // The hook refers to locals of this function, so it is removed before they go out of scope; a
    // later modal dialog would otherwise call into a dead frame.
    tv::SetModalHook({});
    // `ok` starts as false and is set in the hook alone, so this also covers a box that never
    // opened.
    if (!ok)
        *error = QStringLiteral("the message box cannot be drawn");
    return ok;
}
