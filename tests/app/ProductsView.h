// The pharmacy's windows on the library's frame: the main frame with the subsystem menus, and
// the products list in an MDI child of it (the company database's PRODUCTS, a page at a time,
// sorted by the column header the user clicks, edited in place and saved by the list itself).
#pragma once

#include "tvframelib/backup/BkpDialogs.h"
#include "tvframelib/frame/InitFrame.h"
#include "tvframelib/frame/InitMDI.h"
#include "tvframelib/frame/TVMainFrame.h"
#include "tvframelib/lists/XListCtrl.h"

#include <memory>
#include <vector>

namespace pharmacy {

// The products list: one row a product, columns code, description, category and price.
class CProductsView : public CWnd, public CInitMDI, public IFrameView {
public:
    static constexpr int kPageSize = 15;
    static constexpr int kPriceColumn = 3;

    CProductsView();
    CWnd* ViewWnd() override { return this; }
    CInitMDI* ViewMixin() override { return this; }
    CString GetFVUID() const override { return CString("PHARMACY_PRODUCTS"); }
    void OnCancel() override {}
    BOOL CreateViewWindow(CWnd* frame, UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The rows the list shows, under the column titles, as the workbook `path` (its one sheet
    // named after the window, prices as numbers); FALSE when the workbook cannot be written.
    BOOL ExportWorkbook(const CString& path);
    // Reads the rows from the database again, a page of kPageSize at a time, from the first page.
    void ReadRows();
    // The record dialog of the focused product; a stored change is read back into the list.
    void OpenCard();
    // Where the export goes: "Εξαγωγές\Είδη φαρμακείου.xlsx" in the current folder.
    static CString ExportPath();

    CXListCtrl m_List;
};

// The main frame: the subsystem menus, the products list, the backup and restore of the
// company database and, for the groups that keep every right, the rights editor of its menu
// in the system menu.
//
//  1. A backup or restore dialog works on a connection of its own to the company database.
//  2. Around a restore the main connection (the lists') is closed, so that the company
//     database is left to the restore; it is opened again afterwards and the open list reads
//     its rows again, whatever the restore's outcome.
//  3. The rights of the main frame's commands are kept for every program (entity code 0); a
//     user of another group finds a denied command greyed, and it does nothing.
class CPharmacyFrame : public CTVMainFrame {
public:
    static constexpr int kRightsEntity = 0;

    // Opens the products list, or brings the open one forward; null when it cannot be made.
    CProductsView* OpenProducts();
    CProductsView* Products() const { return m_products.empty() ? nullptr : m_products.back().get(); }

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    // The application ends with its main window.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The rights editor for the main menu (the system menu's rights item); only for the groups
    // that keep every right, which alone have the item.
    void OnSecurity() override;
    void BackUp();
    void Restore();

private:
    // Runs a backup or restore dialog on a connection of its own (invariant 1).
    void RunBackupDialog(CBkpRunDialog& dialog);

    std::vector<std::unique_ptr<CProductsView>> m_products;
    std::vector<std::unique_ptr<CTVMDIChildWnd>> m_children;
};

} // namespace pharmacy
