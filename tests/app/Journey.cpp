#include "Journey.h"

#include "PharmacyData.h"
#include "PharmacyIds.h"
#include "ProductsView.h"

#include "tvframelib/admin/AdminUsersResource.h"
#include "tvframelib/admin/CompaniesResource.h"
#include "tvframelib/backup/BackupResource.h"
#include "tvframelib/backup/BkpDialogs.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/MenuRights.h"
#include "tvframelib/lists/ListsResource.h"
#include "tvframelib/office/CmExcelWr.h"
#include "tvframelib/params/GetPrmCtrl.h"
#include "tvframelib/params/ParamsResource.h"

#include "platform/mfc/Dialog.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/ModalWait.h"
#include "platform/mfc/TreeCtrl.h"
#include "platform/win32/Path.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace pharmacy {

namespace {

constexpr int kTickMs = 50;
constexpr int kDeadlineMs = 60000;
constexpr int kExitStuck = 3;

struct Step {
    Step(const char* name, std::function<bool()> ready, std::function<void()> act, std::function<bool()> done = {})
        : name(name), ready(std::move(ready)), act(std::move(act)), done(std::move(done))
    {
    }
    const char* name;
    std::function<bool()> ready; // what the step waits for on the screen
    std::function<void()> act;   // what the person does then
    // Null: the step acts once. Otherwise the step acts each time it is ready until this says,
    // after its first act, that it is done.
    std::function<bool()> done;
    bool acted = false;
};

struct Run {
    std::vector<Step> steps;
    size_t next = 0;
    QElapsedTimer clock;
};

std::unique_ptr<Run> g_run;
bool g_finished = true;

CWnd* WndOf(QWidget* widget)
{
    return widget ? CWnd::FromWidget(widget) : nullptr;
}

// The widget the keys go to: the open popup's focus, the modal window's, the application's.
QWidget* KeyTarget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->focusWidget() ? modal->focusWidget() : modal;
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    CWnd* frame = CTVSession::m_pTVMainWnd;
    if (!frame)
        return nullptr;
    QWidget* window = frame->GetWidget();
    return window && window->focusWidget() ? window->focusWidget() : window;
}

// With TV_PHARMACY_GRAB naming a folder, the window of `widget` as <folder>/pharmacy-<name>.png.
void Grab(QWidget* widget, const char* name)
{
    const QString folder = qEnvironmentVariable("TV_PHARMACY_GRAB");
    if (folder.isEmpty() || !widget)
        return;
    const QString path = QDir(folder).absoluteFilePath(QStringLiteral("pharmacy-%1.png").arg(QString::fromLatin1(name)));
    if (!widget->window()->grab().save(path))
        std::fprintf(stderr, "Pharmacy: %s cannot be written\n", path.toUtf8().constData());
}

void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
{
    QPointer<QWidget> target = KeyTarget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    if (!target)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

void Type(const QString& text)
{
    for (const QChar c : text)
        Press(c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// The modal dialog that shows control `id`; null when none does.
CWnd* ModalWith(UINT id)
{
    CWnd* modal = WndOf(QApplication::activeModalWidget());
    return modal && modal->GetDlgItem(id) ? modal : nullptr;
}

CPharmacyFrame* Frame()
{
    return dynamic_cast<CPharmacyFrame*>(CTVSession::m_pTVMainWnd);
}


CXListCtrl* ProductsList()
{
    CPharmacyFrame* frame = Frame();
    CProductsView* view = frame ? frame->Products() : nullptr;
    return view && view->m_List.GetSafeHwnd() && view->m_List.GetItemCount() > 0 ? &view->m_List : nullptr;
}

QString RowText(CListCtrl& list, int row)
{
    QStringList cells;
    for (int column = 0; column < list.GetColumnCount(); ++column)
        cells << list.GetItemText(row, column).qt();
    return cells.join(QStringLiteral(" | "));
}

QString MenuTitles(CMenu* menu)
{
    QStringList titles;
    for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) {
        CString text;
        menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        titles << text.qt().remove(u'&');
    }
    return titles.join(QStringLiteral(" | "));
}

// Start, log in as `user` (with the password of `passwordVariable`), choose the company, open
// the products list.
std::vector<Step> StartSteps(const char* user, const char* passwordVariable)
{
    const QString password = qEnvironmentVariable(passwordVariable);
    const QString name = QString::fromUtf8(user);
    return {
        {"the login dialog", [] { return ModalWith(IDC_LOGIN_USER) != nullptr; },
         [password, name] {
             CWnd* dialog = ModalWith(IDC_LOGIN_USER);
             Say(QStringLiteral("login dialog"));
             Grab(dialog->GetWidget(), "login");
             dialog->GetDlgItem(IDC_LOGIN_USER)->SetFocus();
             Type(name);
             Press(Qt::Key_Tab);
             Type(password);
             Press(Qt::Key_Return);
         }},
        {"the company list", [] { return ModalWith(IDC_ETAIREIES_LIST) != nullptr; },
         [] {
             CWnd* dialog = ModalWith(IDC_ETAIREIES_LIST);
             CString caption;
             dialog->GetWindowText(caption);
             Say(QStringLiteral("company dialog \"%1\"").arg(caption.qt()));
             Grab(dialog->GetWidget(), "companies");
             auto* list = dynamic_cast<CListCtrl*>(dialog->GetDlgItem(IDC_ETAIREIES_LIST));
             for (int row = 0; list && row < list->GetItemCount(); ++row)
                 Say(QStringLiteral("company: ") + RowText(*list, row));
             dialog->GetDlgItem(IDC_ETAIREIES_LIST)->SetFocus();
             Press(Qt::Key_Return);
         }},
        {"the main window", [] { return Frame() && Frame()->IsWindowVisible(); },
         [] {
             CPharmacyFrame* frame = Frame();
             CString title;
             frame->GetWindowText(title);
             Say(QStringLiteral("main window \"%1\"").arg(title.qt()));
             Say(QStringLiteral("menu: ") + MenuTitles(frame->GetMenu()));
             Say(QStringLiteral("user %1 in company %2").arg(CTVSession::m_strUserName.qt(), CTVSession::m_recEtaireia.Kodikos.qt()));
             frame->PostMessage(WM_COMMAND, ID_PHARMACY_PRODUCTS, 0);
         }},
        {"the products list", [] { return ProductsList() != nullptr; },
         [] {
             CXListCtrl& list = *ProductsList();
             CString title;
             list.GetParent()->GetParent()->GetWindowText(title);
             Say(QStringLiteral("list \"%1\": %2 rows on page %3 of %4")
                     .arg(title.qt())
                     .arg(list.GetItemCount())
                     .arg(list.m_nCurPage + 1)
                     .arg(list.m_nPageCount));
             for (int row = 0; row < 3; ++row)
                 Say(QStringLiteral("row: ") + RowText(list, row));
             Grab(Frame()->GetWidget(), "products");
         }},
    };
}

// Whether a cell editor is open: the keys go to a window of its own (a popup or the editor
// dialog), not to the main window.
bool Editing()
{
    QWidget* target = KeyTarget();
    return target && Frame() && target->window() != Frame()->GetWidget();
}

int RowOf(CListCtrl& list, const QString& code)
{
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (list.GetItemText(row, 0).qt() == code)
            return row;
    return -1;
}

// In the products list: a click on the first row, then the arrows to the product (Home would
// open the row for editing in this list).
void FocusProduct(const QString& product)
{
    CXListCtrl& list = *ProductsList();
    list.SetFocusedItem(0, TRUE, TRUE);
    list.SetFocus();
    const int target = RowOf(list, product);
    for (int i = 0; i < list.GetItemCount() && list.GetFocusedItem() != target; ++i)
        Press(list.GetFocusedItem() < target ? Qt::Key_Down : Qt::Key_Up);
    Say(QStringLiteral("focus on %1").arg(list.GetItemText(list.GetFocusedItem(), 0).qt()));
}

// In the products list: to the price of a product, F2, a new price, Enter; then F5 reads the
// list again.
std::vector<Step> EditPriceSteps()
{
    const QString product = QStringLiteral("ΑΣΠ01");
    const auto typed = std::make_shared<bool>(false);
    return {
        {"the price cell", [] { return ProductsList() != nullptr && !Editing(); },
         [product] {
             FocusProduct(product);
             Press(Qt::Key_F2);
         }},
        // Enter leaves each cell as it is up to the price, where the new price is typed.
        {"the price editor", [] { return Editing() && qobject_cast<QLineEdit*>(KeyTarget()) != nullptr; },
         [typed] {
             auto* edit = qobject_cast<QLineEdit*>(KeyTarget());
             CXListCtrl& list = *ProductsList();
             const QString column = list.m_Columns.GetColTitle(list.m_nCurCol).qt();
             if (list.m_nCurCol != CProductsView::kPriceColumn) {
                 Say(QStringLiteral("editor on %1 shows %2, Enter").arg(column, edit->text()));
                 Press(Qt::Key_Return);
                 return;
             }
             Say(QStringLiteral("editor on %1 shows %2, typed 4,25").arg(column, edit->text()));
             Press(Qt::Key_A, Qt::ControlModifier);
             Type(QStringLiteral("4,25"));
             Grab(edit, "price-edit");
             *typed = true;
             Press(Qt::Key_Return);
         },
         [typed] { return *typed && !Editing(); }},
        {"the saved row", [] { return !Editing() && ProductsList(); },
         [product] {
             CXListCtrl& list = *ProductsList();
             Say(QStringLiteral("row: ") + RowText(list, RowOf(list, product)));
             list.SetFocus();
             Press(Qt::Key_F5);
         }},
        {"the list read again", [] { return ProductsList() != nullptr && !Editing(); },
         [product] {
             CXListCtrl& list = *ProductsList();
             Say(QStringLiteral("read again: ") + RowText(list, RowOf(list, product)));
         }},
    };
}

// The product's record dialog, when it is the window in front (not the lookup over it).
CWnd* ProductCard()
{
    return ModalWith(IDC_GETPRM_GRID) ? nullptr : ModalWith(IDC_PRODUCT_CATEGORY);
}

QString ItemText(CWnd* dialog, UINT id)
{
    CString text;
    dialog->GetDlgItemText(id, text);
    return text.qt();
}

void SayCard(CWnd* card)
{
    CString caption;
    card->GetWindowText(caption);
    Say(QStringLiteral("product card \"%1\": %2 | %3 | %4 %5 | %6")
            .arg(caption.qt(), ItemText(card, IDC_PRODUCT_CODE), ItemText(card, IDC_PRODUCT_NAME), ItemText(card, IDC_PRODUCT_CATEGORY),
                 ItemText(card, IDC_PRODUCT_CATEGORY_NAME), ItemText(card, IDC_PRODUCT_PRICE)));
}

// The product as the database holds it now.
QString StoredProduct(const QString& code)
{
    try {
        _CommandPtr command;
        command.CreateInstance();
        command->PutRefActiveConnection(CTVSession::m_ptrConnection);
        command->PutCommandText(_bstr_t("SELECT KODIKOS, PERIGR, KATHG, TIMH FROM dbo.PRODUCTS WHERE KODIKOS = ?"));
        command->GetParameters()->Append(command->CreateParameter(_bstr_t(""), adVarWChar, adParamInput, code.size(), _variant_t(CString(code))));
        _RecordsetPtr rows = command->Execute(nullptr, nullptr, adCmdText);
        if (rows->GetEOF())
            return QStringLiteral("no row");
        QStringList cells;
        for (const char* field : {"KODIKOS", "PERIGR", "KATHG"})
            cells << _bstr_t(rows->GetFields()->GetItem(_variant_t(field))->GetValue()).qt().trimmed();
        const _variant_t price = rows->GetFields()->GetItem(_variant_t("TIMH"))->GetValue();
        cells << (price.IsNullOrEmpty() ? QStringLiteral("no price") : QString::number(static_cast<double>(price), 'f', 2));
        return cells.join(QStringLiteral(" | "));
    } catch (const _com_error& e) {
        return QStringLiteral("the row cannot be read: ") + e.Description().qt();
    }
}

// In the products list: the product's record dialog from the window's menu on `product`.
Step CardCommandStep(const char* name, const QString& product)
{
    return {name, [] { return ProductsList() != nullptr && !Editing() && ProductCard() == nullptr; },
            [product] {
                FocusProduct(product);
                ProductsList()->GetParent()->PostMessage(WM_COMMAND, ID_PHARMACY_PRODUCT_CARD, 0);
            }};
}

// The list read again once the card has closed with `product`'s column `column` showing `text`:
// the row and the stored product are said.
Step ListAfterCardStep(const char* name, const QString& product, int column, const QString& text)
{
    return {name,
            [product, column, text] {
                CXListCtrl* list = ProductCard() == nullptr && !Editing() ? ProductsList() : nullptr;
                return list && RowOf(*list, product) >= 0 && list->GetItemText(RowOf(*list, product), column).qt() == text;
            },
            [product] {
                CXListCtrl& list = *ProductsList();
                Say(QStringLiteral("row: ") + RowText(list, RowOf(list, product)));
                Say(QStringLiteral("database: ") + StoredProduct(product));
            }};
}

// In the products list: the product's record dialog from the window's menu, its category
// emptied and browsed with the field's "..." button, a row of the lookup chosen with the arrows
// and Enter, the dialog confirmed (its question answered Yes through TV_TEST_ANSWERS); then the
// list and the database show the new category. Then the card of a product without a price,
// given one and confirmed the same way: the list and the database show the price.
std::vector<Step> RecordSteps()
{
    const QString product = QStringLiteral("ΑΣΠ01");
    const QString category = QStringLiteral("ΣΥΜ");
    const QString unpriced = QStringLiteral("ΘΕΡ01");
    return {
        CardCommandStep("the product card command", product),
        {"the product card", [] { return ProductCard() != nullptr; },
         [] {
             CWnd* card = ProductCard();
             SayCard(card);
             Grab(card->GetWidget(), "product");
             CWnd* field = card->GetDlgItem(IDC_PRODUCT_CATEGORY);
             field->SetFocus();
             Press(Qt::Key_A, Qt::ControlModifier);
             Press(Qt::Key_Backspace);
             // the field's "..." button
             for (QAction* action : field->GetWidget()->actions())
                 if (action->text() == QStringLiteral("..."))
                     action->trigger();
         }},
        {"the category lookup", [] { return ModalWith(IDC_GETPRM_GRID) != nullptr; },
         [category] {
             CWnd* lookup = ModalWith(IDC_GETPRM_GRID);
             auto* grid = dynamic_cast<CListCtrl*>(lookup->GetDlgItem(IDC_GETPRM_GRID));
             CString caption;
             lookup->GetWindowText(caption);
             QStringList rows;
             for (int row = 0; row < grid->GetItemCount(); ++row)
                 rows << RowText(*grid, row);
             Say(QStringLiteral("lookup \"%1\": %2").arg(caption.qt(), rows.join(QStringLiteral(" / "))));
             Grab(lookup->GetWidget(), "lookup");
             grid->SetFocus();
             const int target = RowOf(*grid, category);
             for (int i = 0; i < grid->GetItemCount() && grid->GetNextItem(-1, LVNI_FOCUSED) != target; ++i)
                 Press(grid->GetNextItem(-1, LVNI_FOCUSED) < target ? Qt::Key_Down : Qt::Key_Up);
             Say(QStringLiteral("chose %1").arg(grid->GetItemText(grid->GetNextItem(-1, LVNI_FOCUSED), 0).qt()));
             Press(Qt::Key_Return);
         }},
        {"the changed card", [category] { return ProductCard() != nullptr && ItemText(ProductCard(), IDC_PRODUCT_CATEGORY) == category; },
         [] {
             CWnd* card = ProductCard();
             SayCard(card);
             Grab(card->GetWidget(), "product-changed");
             card->GetDlgItem(IDOK)->SetFocus();
             Press(Qt::Key_Space);
         }},
        // the list reads its rows again once the dialog has closed
        ListAfterCardStep("the list after the card", product, 2, category),
        CardCommandStep("the card of the product without a price", unpriced),
        {"the card without a price", [] { return ProductCard() != nullptr; },
         [] {
             CWnd* card = ProductCard();
             SayCard(card);
             card->GetDlgItem(IDC_PRODUCT_PRICE)->SetFocus();
             Type(QStringLiteral("2,80"));
             Say(QStringLiteral("typed the price 2,80"));
             card->GetDlgItem(IDOK)->SetFocus();
             Press(Qt::Key_Space);
         }},
        ListAfterCardStep("the list after the priced card", unpriced, CProductsView::kPriceColumn, QStringLiteral("2.80")),
    };
}

// In the products window: the menu's "Εκτύπωση" (Ctrl+P; synthetic keys carry no Ctrl state
// the list can read, so the command goes as the menu sends it), the print dialog's OK; the report goes to the PDF file the
// dialog names (no printer is installed where the journeys run).
std::vector<Step> PrintSteps()
{
    const auto output = std::make_shared<QString>();
    return {
        {"the print command", [] { return ProductsList() != nullptr && !Editing(); },
         [] { ProductsList()->GetParent()->PostMessage(WM_COMMAND, ID_PHARMACY_RECORD_PRINT, 0); }},
        {"the print dialog", [] { return ModalWith(IDC_PRN_WHERE) != nullptr; },
         [output] {
             CWnd* dialog = ModalWith(IDC_PRN_WHERE);
             CString where;
             dialog->GetDlgItemText(IDC_PRN_WHERE, where);
             *output = where.qt();
             Say(QStringLiteral("print dialog, output %1").arg(QFileInfo(*output).fileName()));
             Grab(dialog->GetWidget(), "print");
             Press(Qt::Key_Return);
         }},
        {"the printed report", [output] { return !Editing() && ModalWith(IDC_PRN_WHERE) == nullptr && QFileInfo(*output).size() > 0; },
         [output] { Say(QStringLiteral("printed to %1").arg(QFileInfo(*output).fileName())); }},
    };
}

// In the products window: the menu's "Εξαγωγή σε Excel"; then the workbook opened again, as
// the spreadsheet shows it.
std::vector<Step> ExportSteps()
{
    return {
        {"the export command", [] { return ProductsList() != nullptr && !Editing(); },
         [] { ProductsList()->GetParent()->PostMessage(WM_COMMAND, ID_PHARMACY_EXPORT, 0); }},
        {"the exported workbook", [] { return !Editing() && QFileInfo::exists(CProductsView::ExportPath().qt()); },
         [] {
             const CString path = CProductsView::ExportPath();
             Say(QStringLiteral("exported to %1").arg(QFileInfo(path.qt()).fileName()));
             CCmExcelWr workbook;
             if (!workbook.OpenFile(path)) {
                 Say(QStringLiteral("the workbook does not open"));
                 return;
             }
             for (const int row : {1, 4, 10, 16}) {
                 QStringList cells;
                 for (const char* column : {"A", "B", "C"})
                     cells << workbook.GetValue(1, CString(QStringLiteral("%1%2").arg(QLatin1String(column)).arg(row))).qt();
                 const CString price = CString(QStringLiteral("D%1").arg(row));
                 const QString priceText = workbook.GetValue(1, price).qt();
                 cells << (row == 1 || priceText.isEmpty() ? priceText : QString::number(workbook.GetdblValue(1, price), 'f', 2));
                 Say(QStringLiteral("workbook row %1: %2").arg(row).arg(cells.join(QStringLiteral(" | "))));
             }
             workbook.Close();
         }},
    };
}

// The open modal dialog of the backup subsystem that shows control `id`, once its set-up on the
// first paint has run; null otherwise.
CBkpRunDialog* ReadyBackupDialog(UINT id)
{
    auto* dialog = dynamic_cast<CBkpRunDialog*>(ModalWith(id));
    return dialog && dialog->IsReady() ? dialog : nullptr;
}

// The archives of the company's complete backups, oldest first.
QStringList Archives()
{
    QDir zipped(BackupFolder());
    if (!zipped.cd(QStringLiteral("Zipped")))
        return {};
    QStringList names = zipped.entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
    for (QString& name : names)
        name = zipped.absoluteFilePath(name);
    return names;
}

// The last component of a Windows path as a dialog shows it.
QString LastFolder(const QString& path)
{
    return path.section(u'\\', -1);
}

// What a backup or restore dialog shows (its caption and the last folder of its backups'
// path), then its "Εκτέλεση" pressed.
void RunShownDialog(CBkpRunDialog* dialog, const char* picture)
{
    CString caption;
    dialog->GetWindowText(caption);
    CString folder;
    dialog->GetDlgItemText(IDC_BKP_PATH, folder);
    Say(QStringLiteral("dialog \"%1\": folder %2").arg(caption.qt(), LastFolder(folder.qt())));
    Grab(dialog->GetWidget(), picture);
    dialog->GetDlgItem(IDOK)->SetFocus();
    Press(Qt::Key_Space);
}

// The items of the main menu's pop-up `title` as the user sees them when it opens (the frame
// brings their states up to date first), a greyed one marked so.
QString PopupItems(const QString& title)
{
    CPharmacyFrame* frame = Frame();
    CMenu* menu = frame ? frame->GetMenu() : nullptr;
    for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) {
        CString text;
        menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        CMenu* popup = menu->GetSubMenu(i);
        if (!popup || text.qt().remove(u'&') != title)
            continue;
        frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup->GetSafeHmenu()), static_cast<LPARAM>(i));
        QStringList items;
        for (int j = 0; j < popup->GetMenuItemCount(); ++j) {
            const UINT state = popup->GetMenuState(static_cast<UINT>(j), MF_BYPOSITION);
            if (state & MF_SEPARATOR)
                continue;
            CString item;
            popup->GetMenuString(static_cast<UINT>(j), item, MF_BYPOSITION);
            items << item.qt().remove(u'&') + ((state & MF_GRAYED) ? QStringLiteral(" (greyed)") : QString());
        }
        return items.join(QStringLiteral(" | "));
    }
    return QStringLiteral("no menu ") + title;
}

// With the products list open: the company backed up from the menu "Αρχείο", a price changed
// in the list, the backup restored over the company database (the archive chosen in the file
// dialog), and the list shows the price as it was.
std::vector<Step> BackupSteps()
{
    const QString product = QStringLiteral("ΑΣΠ01");
    std::vector<Step> steps = {
        {"the backup command", [] { return ProductsList() != nullptr && !Editing(); },
         [] {
             Say(QStringLiteral("menu Αρχείο: ") + PopupItems(QStringLiteral("Αρχείο")));
             Frame()->PostMessage(WM_COMMAND, ID_PHARMACY_BACKUP, 0);
         }},
        {"the backup dialog", [] { return ReadyBackupDialog(IDC_BKP_SELACTION) != nullptr; },
         [] { RunShownDialog(ReadyBackupDialog(IDC_BKP_SELACTION), "backup"); }},
        {"the archive", [] { return ModalWith(IDC_BKP_SELACTION) == nullptr && !Archives().isEmpty() && !Editing(); },
         [] {
             const QStringList archives = Archives();
             Say(QStringLiteral("backups: %1 archive in %2").arg(archives.size()).arg(QFileInfo(archives.last()).dir().dirName()));
         }},
    };
    const std::vector<Step> edit = EditPriceSteps();
    steps.insert(steps.end(), edit.begin(), edit.end());
    const std::vector<Step> restore = {
        {"the restore command", [] { return ProductsList() != nullptr && !Editing(); },
         [] {
             // the person picks the archive of the backup in the file dialog
             tv::SetFileDialogResponder([](const CFileDialog&) {
                 const QStringList archives = Archives();
                 Say(QStringLiteral("file dialog: chose the archive of the backup"));
                 return archives.isEmpty() ? CString() : CString(tv::WindowsPath(archives.last()));
             });
             Frame()->PostMessage(WM_COMMAND, ID_PHARMACY_RESTORE, 0);
         }},
        {"the restore dialog", [] { return ReadyBackupDialog(IDC_RES_NEWDBSEL) != nullptr; },
         [] { RunShownDialog(ReadyBackupDialog(IDC_RES_NEWDBSEL), "restore"); }},
        {"the restored list",
         [product] {
             CXListCtrl* list = ModalWith(IDC_RES_NEWDBSEL) == nullptr && !Editing() ? ProductsList() : nullptr;
             return list && RowOf(*list, product) >= 0 && list->GetItemText(RowOf(*list, product), CProductsView::kPriceColumn).qt() == QStringLiteral("3.90");
         },
         [product] {
             tv::SetFileDialogResponder({});
             CXListCtrl& list = *ProductsList();
             Say(QStringLiteral("row: ") + RowText(list, RowOf(list, product)));
             Say(QStringLiteral("database: ") + StoredProduct(product));
         }},
    };
    steps.insert(steps.end(), restore.begin(), restore.end());
    return steps;
}

// The items of the main window's system menu, without their keys.
void SaySystemMenu()
{
    CMenu* system = Frame()->GetSystemMenu(FALSE);
    QStringList items;
    for (int i = 0; system && i < system->GetMenuItemCount(); ++i) {
        CString text;
        system->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        if (!text.IsEmpty())
            items << text.qt().remove(u'&').section(u'\t', 0, 0);
    }
    Say(QStringLiteral("system menu: ") + items.join(QStringLiteral(" | ")));
}

// The item of `tree` whose command is `id`; null when the tree has none.
HTREEITEM TreeItem(CTreeCtrl& tree, UINT id)
{
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextVisibleItem(item))
        if (tree.GetItemData(item) == id)
            return item;
    return nullptr;
}

// As ΜΑΡΙΑ (group ADMIN): the rights item of the main window's system menu, the assistants'
// group chosen in the groups dialog, the restore command ticked (denied) in the rights editor
// with the arrows and Space, the editor closed and its question whether to store answered Yes
// (TV_TEST_ANSWERS).
std::vector<Step> RightsSteps()
{
    const QString group = QString::fromUtf8(kAssistantGroup);
    return {
        {"the rights item", [] { return ProductsList() != nullptr && !Editing(); },
         [] {
             SaySystemMenu();
             Frame()->PostMessage(WM_SYSCOMMAND, SC_SECURITY, 0);
         }},
        {"the groups dialog", [] { return ModalWith(IDC_GROUPS_GRID) != nullptr; },
         [group] {
             CWnd* dialog = ModalWith(IDC_GROUPS_GRID);
             auto* grid = dynamic_cast<CListCtrl*>(dialog->GetDlgItem(IDC_GROUPS_GRID));
             CString caption;
             dialog->GetWindowText(caption);
             QStringList rows;
             for (int row = 0; row < grid->GetItemCount(); ++row)
                 rows << RowText(*grid, row).trimmed();
             Say(QStringLiteral("groups \"%1\": %2").arg(caption.qt(), rows.join(QStringLiteral(" / "))));
             Grab(dialog->GetWidget(), "groups");
             grid->SetFocus();
             int target = -1;
             for (int row = 0; row < grid->GetItemCount(); ++row)
                 if (grid->GetItemText(row, 0).qt().trimmed() == group)
                     target = row;
             for (int i = 0; i < grid->GetItemCount() && grid->GetNextItem(-1, LVNI_FOCUSED) != target; ++i)
                 Press(grid->GetNextItem(-1, LVNI_FOCUSED) < target ? Qt::Key_Down : Qt::Key_Up);
             Say(QStringLiteral("chose %1").arg(grid->GetItemText(grid->GetNextItem(-1, LVNI_FOCUSED), 0).qt().trimmed()));
             Press(Qt::Key_Return);
         }},
        {"the rights editor", [] { return ModalWith(IDC_RIGHTS_TREE) != nullptr; },
         [] {
             CWnd* editor = ModalWith(IDC_RIGHTS_TREE);
             auto* tree = dynamic_cast<CTreeCtrl*>(editor->GetDlgItem(IDC_RIGHTS_TREE));
             CString caption;
             editor->GetWindowText(caption);
             Say(QStringLiteral("rights editor \"%1\"").arg(caption.qt().trimmed()));
             // a click on the first item, then the arrows down to the restore command
             tree->SetFocus();
             if (!tree->GetSelectedItem())
                 tree->SelectItem(tree->GetRootItem());
             const HTREEITEM target = TreeItem(*tree, ID_PHARMACY_RESTORE);
             for (int i = 0; i < 50 && target && tree->GetSelectedItem() != target; ++i)
                 Press(Qt::Key_Down);
             Press(Qt::Key_Space);
             QStringList ticked;
             for (HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextVisibleItem(item))
                 if (tree->GetCheck(item))
                     ticked << tree->GetItemText(item).qt().trimmed().section(QStringLiteral("  "), 0, 0);
             Say(QStringLiteral("ticked: ") + ticked.join(QStringLiteral(" | ")));
             Grab(editor->GetWidget(), "rights");
             editor->PostMessage(WM_COMMAND, IDCANCEL, 0);
         }},
        {"the groups dialog again", [] { return ModalWith(IDC_GROUPS_GRID) != nullptr && ModalWith(IDC_RIGHTS_TREE) == nullptr; },
         [] { Press(Qt::Key_Escape); }},
        // what the windows' rights check reads now for the group
        {"the main window again", [] { return ModalWith(IDC_GROUPS_GRID) == nullptr && !Editing() && Frame() != nullptr; },
         [group] {
             const tv::frame::DeniedCommands denied =
                 tv::frame::CMenuRights::ReadMainFrame(CTVSession::m_ptrConnection, CPharmacyFrame::kRightsEntity, CString(group));
             QStringList commands;
             for (const UINT id : denied.ids) {
                 CString text;
                 Frame()->GetMenu()->GetMenuString(id, text, MF_BYCOMMAND);
                 commands << (text.IsEmpty() ? QString::number(id) : text.qt().remove(u'&'));
             }
             Say(QStringLiteral("database: denied to %1: %2").arg(group, denied.ok ? commands.join(QStringLiteral(" | ")) : QStringLiteral("unreadable")));
         }},
    };
}

// As ΝΙΚΟΣ (the assistants' group) after the restore was denied to the group: the system menu
// has no rights item, the menu shows the restore greyed, and the command sent as the menu
// sends it opens no window.
std::vector<Step> DeniedSteps()
{
    const auto clock = std::make_shared<QElapsedTimer>();
    return {
        {"the file menu", [] { return ProductsList() != nullptr && !Editing(); },
         [clock] {
             SaySystemMenu();
             Say(QStringLiteral("menu Αρχείο: ") + PopupItems(QStringLiteral("Αρχείο")));
             Frame()->PostMessage(WM_COMMAND, ID_PHARMACY_RESTORE, 0);
             clock->start();
         }},
        {"a second after the command", [clock] { return QApplication::activeModalWidget() != nullptr || clock->elapsed() > 1000; },
         [] {
             CWnd* modal = WndOf(QApplication::activeModalWidget());
             CString caption;
             if (modal)
                 modal->GetWindowText(caption);
             Say(modal ? QStringLiteral("a window opened: ") + caption.qt() : QStringLiteral("Επαναφορά αντιγράφου opened nothing"));
         }},
    };
}

std::vector<Step> CloseSteps()
{
    return {{"the main window to close", [] { return Frame() != nullptr && !Editing(); },
             [] {
                 Say(QStringLiteral("closing the main window"));
                 Frame()->PostMessage(WM_COMMAND, ID_PHARMACY_EXIT, 0);
             }}};
}

std::vector<Step> Journey(const QString& name)
{
    const bool assistant = name == QStringLiteral("rights-denied");
    std::vector<Step> steps = assistant ? StartSteps(kAssistantName, kAssistantPasswordVariable) : StartSteps(kUserName, kPasswordVariable);
    const std::vector<std::pair<const char*, std::vector<Step> (*)()>> journeys = {
        {"start", nullptr}, {"edit-price", EditPriceSteps}, {"record", RecordSteps}, {"print", PrintSteps}, {"export", ExportSteps},
        {"backup", BackupSteps}, {"rights", RightsSteps}, {"rights-denied", DeniedSteps}};
    const auto found = std::find_if(journeys.begin(), journeys.end(), [&](const auto& j) { return name == QLatin1String(j.first); });
    if (found == journeys.end())
        return {};
    if (found->second) {
        const std::vector<Step> more = found->second();
        steps.insert(steps.end(), more.begin(), more.end());
    }
    const std::vector<Step> close = CloseSteps();
    steps.insert(steps.end(), close.begin(), close.end());
    return steps;
}

// The journey's end: from now on nothing answers the modal dialogs.
void Finish()
{
    g_finished = true;
    g_run.reset();
    tv::SetModalHook({});
}

void Tick()
{
    if (!g_run)
        return;
    if (g_run->next >= g_run->steps.size()) {
        Finish();
        return;
    }
    QTimer::singleShot(kTickMs, &Tick);
    Step& step = g_run->steps[g_run->next];
    if (step.done && step.acted && step.done()) {
        g_run->clock.restart();
        ++g_run->next;
        g_finished = g_run->next == g_run->steps.size();
        return;
    }
    if (!step.ready()) {
        if (g_run->clock.elapsed() > kDeadlineMs) {
            Say(QStringLiteral("stuck at: %1").arg(QString::fromUtf8(step.name)));
            std::fflush(stdout);
            // The dialog in front, if any, is one the journey does not answer after all.
            if (auto* dialog = dynamic_cast<CDialog*>(WndOf(QApplication::activeModalWidget())))
                tv::ReportWaitingDialog(dialog);
            std::_Exit(kExitStuck);
        }
        return;
    }
    g_run->clock.restart();
    step.acted = true;
    if (!step.done) {
        ++g_run->next;
        g_finished = g_run->next == g_run->steps.size();
    }
    step.act();
}

} // namespace

QStringList JourneyNames()
{
    return {QStringLiteral("start"),  QStringLiteral("edit-price"), QStringLiteral("record"),        QStringLiteral("print"),
            QStringLiteral("export"), QStringLiteral("backup"),     QStringLiteral("rights"), QStringLiteral("rights-denied")};
}

bool StartJourney(const QString& name, QString* error)
{
    std::vector<Step> steps = Journey(name);
    if (steps.empty()) {
        *error = QStringLiteral("no journey \"%1\" (known: %2)").arg(name, JourneyNames().join(QStringLiteral(", ")));
        return false;
    }
    g_run = std::make_unique<Run>();
    g_run->steps = std::move(steps);
    g_run->clock.start();
    g_finished = false;
    // The journey answers the modal dialogs itself, with the keys of its steps: the layer's
    // notice that nothing answers a dialog offscreen would be untrue while it runs (invariant 5).
    tv::SetModalHook([](CDialog*) {});
    QTimer::singleShot(kTickMs, &Tick);
    return true;
}

int JourneyResult()
{
    return g_finished ? 0 : kExitStuck;
}

void Say(const QString& line)
{
    std::printf("seen: %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace pharmacy
