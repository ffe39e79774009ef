// The masked edit and its companions: a form of fields, the drop-down calendar, the info tip.
#include "tools/gallery/Gallery.h"

#include "tvframelib/controls/XEdit.h"
#include "tvframelib/controls/XEditCalendar.h"

#include "platform/win32/Locale.h"

#include <QtWidgets/QApplication>

#include <memory>
#include <vector>

namespace {

// A window with labelled fields, in the layout of a record dialog (labels left, fields right).
class FieldForm {
public:
    FieldForm(int width, int height)
    {
        m_window.CreateEx(0, u"", u"Στοιχεία πελάτη", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr);
    }
    ~FieldForm()
    {
        m_fields.clear();
        m_labels.clear();
        if (m_window.GetSafeHwnd())
            m_window.DestroyWindow();
    }
    CXEdit& Add(const char* label, const char* mask, const char* text, int fieldWidth = 200)
    {
        const int y = 12 + static_cast<int>(m_fields.size()) * 30;
        auto caption = std::make_unique<CStatic>();
        const UINT labelId = 1100 + static_cast<UINT>(m_labels.size());
        caption->Create(CString(label).GetString(), WS_CHILD | WS_VISIBLE | SS_RIGHT, CRect(8, y + 3, 138, y + 21),
                        &m_window, labelId);
        auto field = std::make_unique<CXEdit>();
        field->m_bCalendar = TRUE;
        field->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, CRect(146, y, 146 + fieldWidth, y + 24), &m_window,
                      1000 + static_cast<UINT>(m_fields.size()));
        field->SetLabelID(labelId);
        if (mask)
            field->SetMask(mask);
        if (text)
            field->SetWindowText(CString(text));
        m_labels.push_back(std::move(caption));
        m_fields.push_back(std::move(field));
        return *m_fields.back();
    }
    CWnd& Window() { return m_window; }

private:
    CWnd m_window;
    std::vector<std::unique_ptr<CStatic>> m_labels;
    std::vector<std::unique_ptr<CXEdit>> m_fields;
};

} // namespace

TV_GALLERY_PAGE("controls-xedit-fields")
{
    tv::ScopedUserLocale locale(tv::GreekWindowsProfile());
    FieldForm form(370, 240);
    form.Add("Επωνυμία:", "@!", "ΦΑΡΜΑΚΕΙΟ ΠΑΠΑΔΟΠΟΥΛΟΥ");
    form.Add("Τηλέφωνο:", "(999)-9999999", "(210)-5551234");
    CXEdit& date = form.Add("Ημ/νία παραγγελίας:", "@D", nullptr, 110);
    date.SetDateTime(COleDateTime(2024, 3, 15, 0, 0, 0));
    CXEdit& amount = form.Add("Ποσό:", "@E999,999.99", nullptr, 110);
    amount.SetNumber(1234.5);
    form.Add("Φάκελος λήψης:", "@\\", "C:\\ORDERDIALER\\IN");
    CXEdit& code = form.Add("Κωδικός:", "AA-9999", "ΦΚ-0042");
    code.m_strTipText = "Ο κωδικός του φαρμακείου\nστον προμηθευτή";
    CXEdit& disabled = form.Add("Τελευταία λήψη:", nullptr, "Δεν έγινε ακόμη λήψη");
    disabled.EnableWindow(FALSE);
    form.Window().ShowWindow(SW_SHOW);
    form.Window().SetForegroundWindow();
    QApplication::processEvents();
    code.SetFocus();   // the focused field: focus colours and its label highlighted
    const bool ok = tv::gallery::Render(&form.Window(), pngPath);
    if (!ok)
        *error = QStringLiteral("%1 cannot be written").arg(pngPath);
    return ok;
}

TV_GALLERY_PAGE("controls-xedit-calendar")
{
    tv::ScopedUserLocale locale(tv::GreekWindowsProfile());
    FieldForm form(360, 90);
    CXEdit& date = form.Add("Ημ/νία παράδοσης:", "@D", nullptr, 110);
    date.SetDateTime(COleDateTime(2024, 3, 15, 0, 0, 0));
    form.Window().ShowWindow(SW_SHOW);
    date.SetFocus();
    date.ButtonClicked();
    CTVMonthCalWnd* calendar = date.GetCalendar();
    if (!calendar) {
        *error = QStringLiteral("the calendar did not open");
        return false;
    }
    const bool ok = tv::gallery::Render(calendar, pngPath);
    date.ButtonClicked();
    QApplication::processEvents();
    if (!ok)
        *error = QStringLiteral("%1 cannot be written").arg(pngPath);
    return ok;
}

TV_GALLERY_PAGE("controls-infotip")
{
    FieldForm form(360, 60);
    CXEdit& code = form.Add("Κωδικός:", nullptr, "ΦΚ-0042");
    code.m_strTipText = "Ο κωδικός του φαρμακείου στον προμηθευτή\nΤον δίνει ο προμηθευτής με τη σύμβαση";
    form.Window().ShowWindow(SW_SHOW);
    code.SetFocus();
    if (!code.m_bTipCreated) {
        *error = QStringLiteral("the tip was not created");
        return false;
    }
    const bool ok = tv::gallery::Render(&code.m_InfoTip, pngPath);
    if (!ok)
        *error = QStringLiteral("%1 cannot be written").arg(pngPath);
    return ok;
}
