// The guide's example (docs/example): its main window, a dialog whose template names a menu,
// with the menu bar over its list.
#include "tools/gallery/Gallery.h"

#include "platform/mfc/Dialog.h"
#include "platform/mfc/ListView.h"
#include "platform/rc/Resources.h"

#include <memory>

namespace {

constexpr UINT kStockDialog = 100;   // IDD_STOCK of the example's StockIds.h
constexpr int kStockList = 1000;     // IDC_STOCK_LIST
constexpr int kStockCount = 1001;    // IDC_STOCK_COUNT

// The example's script, read as tvrc reads it. Its module is searched after every other, so
// that its ids (its dialog is 100, as the order client's About box) hide none of theirs.
std::shared_ptr<tv::rc::Module> ExampleScript(QString* error)
{
    static const std::shared_ptr<tv::rc::Module> script = [error] {
        auto module = tv::rc::ParseScript(QStringLiteral(TV_EXAMPLE_SCRIPT), {}, error);
        if (module) {
            module->name = QStringLiteral("GalleryStockExample");
            module->kind = static_cast<int>(tv::rc::ModuleKind::TVRes);
            tv::rc::RegisterModule(module);
        }
        return module;
    }();
    return script;
}

TV_GALLERY_PAGE("example-stock")
{
    const auto script = ExampleScript(error);
    const tv::rc::DialogTemplate* stock = nullptr;
    if (script) {
        if (const auto found = script->dialogs.find(tv::rc::Key(kStockDialog)); found != script->dialogs.end())
            stock = &found->second;
    }
    if (!stock) {
        if (error->isEmpty())
            *error = QStringLiteral("the example's script has no dialog %1").arg(kStockDialog);
        return false;
    }
    CDialog dialog;
    if (!dialog.CreateIndirect(stock)) {
        *error = QStringLiteral("the example's dialog cannot be created");
        return false;
    }
    auto* list = static_cast<CListCtrl*>(dialog.GetDlgItem(kStockList));
    const char* titles[] = {"ΚΩΔΙΚΟΣ", "ΠΕΡΙΓΡΑΦΗ", "ΜΟΝ", "ΤΙΜΗ", "ΑΛΛΑΓΗ"};
    const int widths[] = {70, 220, 50, 70, 90};
    for (int column = 0; column < 5; ++column)
        list->InsertColumn(column, CString(titles[column]), column == 3 ? LVCFMT_RIGHT : LVCFMT_LEFT, widths[column]);
    const char* rows[][5] = {{"Α-100", "Ασπιρίνη 500mg", "ΤΕΜ", "4,10", "15 Ιαν 2026"},
                             {"Β-200", "Βαμβάκι 100g", "ΤΕΜ", "1,80", "3 Φεβ 2026"},
                             {"Γ-300", "Γάζες αποστειρωμένες", "ΚΟΥΤ", "12,50", ""}};
    for (int row = 0; row < 3; ++row) {
        list->InsertItem(row, CString(rows[row][0]));
        for (int column = 1; column < 5; ++column)
            list->SetItemText(row, column, CString(rows[row][column]));
    }
    dialog.SetDlgItemText(kStockCount, CString("Είδη: 3"));
    dialog.ShowWindow(SW_SHOW);
    const bool ok = tv::gallery::Render(&dialog, pngPath);
    dialog.DestroyWindow();
    return ok;
}

} // namespace
