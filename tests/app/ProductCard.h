// The product's record dialog: one product of the company database's PRODUCTS, opened from the
// products list on its focused row, with its category as a lookup field over KATEGORIES (the
// "..." button or Ctrl+"." browses the categories; the description beside it follows the code).
//
//  1. The dialog changes an existing product (the code is shown, not edited).
//  2. Closing with changes asks whether to store them; Yes writes the row only as it was read
//     (another user's change in between is refused with a message) and keeps the dialog open
//     when nothing was written; the run ends with IDOK only when the row was stored.
//  3. Values reach SQL as bound parameters; a category that KATEGORIES does not hold is refused.
#pragma once

#include "tvframelib/frame/ADODialog.h"
#include "tvframelib/params/GetPrmCtrl.h"

namespace pharmacy {

class CProductCard : public CADODialog {
public:
    struct Product {
        CString code;
        CString name;
        CString category;
        CString price; // as the database gives it, "." before the decimals
    };

    CProductCard(_ConnectionPtr connection, const CString& code, CWnd* parent);

    BOOL OnInitDialog() override;
    BOOL UpdateRecord() override;
    // Nothing new is ever written: there is nothing to remove.
    BOOL DeleteNewRecord() override { return TRUE; }

    // The product as it was read; its code is empty when there is no such product.
    const Product& Read() const { return m_read; }
    CGetPrmCtrl m_Category;

protected:
    void OnEditChange(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    // The product as the fields show it; FALSE (with the field focused) for a price that is not
    // a number or a category that is not known.
    BOOL Edited(Product& product);
    CString m_strCode;
    Product m_read;
    bool m_bLoading = false;
};

} // namespace pharmacy
