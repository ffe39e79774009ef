// The pharmacy's windows on the library's frame: the main frame with the subsystem menus, and
// the products list in an MDI child of it (the company database's PRODUCTS, a page at a time,
// sorted by the column header the user clicks, edited in place and saved by the list itself).
#pragma once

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

class CPharmacyFrame : public CTVMainFrame {
public:
    // Opens the products list, or brings the open one forward; null when it cannot be made.
    CProductsView* OpenProducts();
    CProductsView* Products() const { return m_products.empty() ? nullptr : m_products.back().get(); }

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    // The application ends with its main window.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<std::unique_ptr<CProductsView>> m_products;
    std::vector<std::unique_ptr<CTVMDIChildWnd>> m_children;
};

} // namespace pharmacy
