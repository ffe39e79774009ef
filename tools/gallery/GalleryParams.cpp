// Gallery pages of the code-entry fields: a customer and its area beside their descriptions.
#include "tools/gallery/Gallery.h"

#include "tvframelib/controls/XStatic.h"
#include "tvframelib/params/ADOGetPrmEditCtrl.h"

#include "platform/mfc/Controls.h"
#include "platform/win32/Locale.h"

#include <QtWidgets/QApplication>

#include <memory>
#include <vector>

TV_GALLERY_PAGE("params-code-entry")
{
    tv::ScopedUserLocale locale(tv::GreekWindowsProfile());
    CWnd form;
    form.CreateEx(0, u"", u"Κριτήρια παραγγελιών", WS_OVERLAPPEDWINDOW, 0, 0, 520, 150, nullptr, nullptr);
    struct Row {
        const char* label;
        const char* code;
        const char* description;
    };
    const Row rows[] = {{"Πελάτης:", "100001", "Παπαδόπουλος Α. - Φαρμακείο"},
                        {"Περιοχή:", "A1", "Αθήνα"},
                        {"Είδος:", "******", ""}};
    std::vector<std::unique_ptr<CXStatic>> labels;
    std::vector<std::unique_ptr<CADOGetPrmEditCtrl>> fields;
    std::vector<std::unique_ptr<CEdit>> descriptions;
    int y = 12;
    UINT id = 1001;
    for (const Row& r : rows) {
        auto label = std::make_unique<CXStatic>();
        label->Create(CString(r.label).GetString(), WS_CHILD | WS_VISIBLE | SS_RIGHT, CRect(8, y + 3, 98, y + 21), &form, id + 100);
        auto field = std::make_unique<CADOGetPrmEditCtrl>();
        field->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(106, y, 216, y + 24), &form, id);
        field->Initialize();
        field->SetLimitText(6);
        field->SetWindowTextA(CString(r.code));
        auto descr = std::make_unique<CEdit>();
        descr->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(224, y, 504, y + 24), &form, id + 200);
        field->SetDescrCtrl(id + 200);
        descr->SetWindowText(CString(r.description));
        labels.push_back(std::move(label));
        fields.push_back(std::move(field));
        descriptions.push_back(std::move(descr));
        y += 34;
        ++id;
    }
    form.ShowWindow(SW_SHOW);
    QApplication::processEvents();
    fields.front()->SetFocus();
    const bool ok = tv::gallery::Render(&form, pngPath);
    if (!ok)
        *error = QStringLiteral("%1 cannot be written").arg(pngPath);
    fields.clear();
    form.DestroyWindow();
    return ok;
}
