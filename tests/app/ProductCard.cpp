/*
 * Loads one product row into a dialog, checks the edited fields and writes them back if the row is
 * unchanged. OnInitDialog fills m_read, which then supplies the field texts, the key of the row to
 * update and the old values the UPDATE compares. UpdateRecord takes its input through Edited and,
 * once a change is stored, makes the new values the next baseline. SQL runs through Query, and its
 * errors are shown by OnInitDialog or UpdateRecord.
 */
#include "ProductCard.h"

#include "PharmacyIds.h"

#include "tvframelib/params/Param.h"

#include "platform/mfc/MsgBox.h"

#include <algorithm>
#include <vector>

namespace pharmacy {

namespace {

constexpr UINT kCategoryLength = 4;

// Runs `sql` with its '?' markers bound to `values` (texts, or NULL); the rows. `affected`, when
// given, receives the number of rows changed. Raises _com_error on failure.
_RecordsetPtr Query(const _ConnectionPtr& connection, const char* sql, const std::vector<_variant_t>& values, long* affected = nullptr)
{
    _CommandPtr command;
    command.CreateInstance();
    command->PutRefActiveConnection(connection);
    command->PutCommandText(_bstr_t(sql));
    command->PutCommandType(adCmdText);
    // Markers are positional, so the values must come in the order of the '?' in the text. ADO
    // rejects a variable-length parameter of size 0, so an empty text or a NULL is declared with
    // size 1.
    for (const _variant_t& value : values)
        command->GetParameters()->Append(command->CreateParameter(
            _bstr_t(""), adVarWChar, adParamInput, value.vt == VT_BSTR ? std::max<long>(1, value.BstrText().size()) : 1, value));
    _variant_t count;
    _RecordsetPtr rows = command->Execute(&count, nullptr, adCmdText);
    if (affected)
        *affected = count.IsNullOrEmpty() ? 0 : static_cast<long>(count);
    return rows;
}

// NULL and '' both come back as an empty text, so the difference is lost here; the UPDATE in
// UpdateRecord wraps its text columns in COALESCE to match either.
CString Text(const _RecordsetPtr& rows, const char* field)
{
    const _variant_t value = rows->GetFields()->GetItem(_variant_t(field))->GetValue();
    return value.IsNullOrEmpty() ? CString() : CString(_bstr_t(value).qt());
}

// A price as the database keeps it ("4.25"); empty for a text that is not an amount of money.
CString PriceValue(const CString& typed)
{
    bool ok = false;
    // A comma is accepted as the decimal sign: "4,25" gives "4.25" and "3" gives "3.00". With a
    // thousands separator, "1.234,50" turns into "1.234.50", which is no number, so the result is
    // empty.
    const double price = typed.qt().trimmed().replace(u',', u'.').toDouble(&ok);
    return ok && price >= 0 ? CString(QString::number(price, 'f', 2)) : CString();
}

// A price as a parameter of the product's statements: NULL for a product without one.
_variant_t PriceParameter(const CString& price)
{
    return price.IsEmpty() ? _variant_t::Null() : _variant_t(price);
}

} // namespace

BEGIN_MESSAGE_MAP(CProductCard, CADODialog)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_PRODUCT_NAME, IDC_PRODUCT_PRICE, OnEditChange)
END_MESSAGE_MAP()

CProductCard::CProductCard(_ConnectionPtr connection, const CString& code, CWnd* parent)
    : CADODialog(IDD_PHARMACY_PRODUCT, parent), m_strCode(code)
{
    m_pConnection = connection;
    m_nDlgMode = TV_MODE_MODIFY;
}

BOOL CProductCard::OnInitDialog()
{
    if (!CADODialog::OnInitDialog())
        return FALSE;
    // Filling the fields raises EN_CHANGE just as typing does; the flag makes OnEditChange ignore
    // it until the load is over.
    m_bLoading = true;
    try {
        _RecordsetPtr rows = Query(m_pConnection, "SELECT KODIKOS, PERIGR, KATHG, TIMH FROM dbo.PRODUCTS WHERE KODIKOS = ?", {m_strCode});
        // With no such row m_read stays blank, and its empty code later makes UpdateRecord refuse
        // to write.
        if (!rows->GetEOF())
            m_read = {Text(rows, "KODIKOS").Trim(), Text(rows, "PERIGR"), Text(rows, "KATHG").Trim(), PriceValue(Text(rows, "TIMH"))};
    } catch (const _com_error& error) {
        ShowComError(error);
    }
    if (!m_Category.GetSafeHwnd())
        m_Category.SubclassDlgItem(IDC_PRODUCT_CATEGORY, this);
    CString title;
    title.LoadString(IDS_PHARMACY_CATEGORIES);
    CParam param;
    param.SetConnectionPtr(m_pConnection);
    param.InitGetPrmCtrl2(&m_Category, kCategoryLength, title, CString(), title, CString("dbo.KATEGORIES"), CString("KODIKOS"),
                          CString("PERIGR"), IDC_PRODUCT_CATEGORY_NAME, 0, 0, CString(), 1);
    m_Category.m_strBrowseSQL = "SELECT KODIKOS, PERIGR FROM dbo.KATEGORIES WHERE KODIKOS LIKE " PRM_SQL_VALUE " ORDER BY KODIKOS";
    m_Category.SetDefCaption(title);
    CGetPrmDlg& browse = m_Category.m_Dlg;
    browse.m_bLoadAll = TRUE;
    const struct {
        const char* title;
        const char* field;
        int width;
        int key;
    } columns[] = {{"Κωδικός", "KODIKOS", 80, 1}, {"Περιγραφή", "PERIGR", 220, 0}};
    for (const auto& c : columns)
        browse.m_Grid.m_Columns.AddColumn(CString(c.title), CString(c.field), c.width, 40, 0, CString(), 200, 0, CString(), 0, CString(),
                                          c.key, CString(), CString());
    browse.m_Grid.InitSelected(2, 0, 2);

    SetDlgItemText(IDC_PRODUCT_CODE, m_read.code);
    SetDlgItemText(IDC_PRODUCT_NAME, m_read.name);
    m_Category.SetWindowTextA(m_read.category);
    SetDlgItemText(IDC_PRODUCT_PRICE, m_read.price);
    m_bLoading = false;
    SetModified(FALSE);
    GetDlgItem(IDC_PRODUCT_NAME)->SetFocus();
    // FALSE tells the dialog manager that the focus was set here; TRUE would let it choose the
    // first control.
    return FALSE;
}

void CProductCard::OnEditChange(UINT)
{
    if (!m_bLoading)
        SetModified(TRUE);
}

BOOL CProductCard::Edited(Product& product)
{
    product.code = m_read.code;
    product.name = GetEditText(IDC_PRODUCT_NAME).Trim();
    product.category = GetEditText(IDC_PRODUCT_CATEGORY).Trim();
    product.price = PriceValue(GetEditText(IDC_PRODUCT_PRICE));
    // 0 means accepted. The price is tested first, and an empty one is refused even if the product
    // was read without a price; an empty category passes without a lookup.
    UINT refused = 0;
    if (product.price.IsEmpty()) {
        refused = IDS_PHARMACY_BAD_PRICE;
    } else if (!product.category.IsEmpty()) {
        _RecordsetPtr known = Query(m_pConnection, "SELECT KODIKOS FROM dbo.KATEGORIES WHERE KODIKOS = ?", {product.category});
        if (known->GetEOF())
            refused = IDS_PHARMACY_BAD_CATEGORY;
    }
    if (refused == 0)
        return TRUE;
    CString text;
    text.LoadString(refused);
    MessageBox(text, CString(), MB_OK | MB_ICONEXCLAMATION);
    GetDlgItem(refused == IDS_PHARMACY_BAD_PRICE ? IDC_PRODUCT_PRICE : IDC_PRODUCT_CATEGORY)->SetFocus();
    return FALSE;
}

BOOL CProductCard::UpdateRecord()
{
    if (m_read.code.IsEmpty())
        return FALSE;
    try {
        Product product;
        if (!Edited(product))
            return FALSE;
        // The row is written only as it was read: another user's change in between is refused.
        // A product read without a price is found by its NULL price.
        long affected = 0;
        const _variant_t readPrice = PriceParameter(m_read.price);
        // Eight markers in order: three new values, the code, then the old values, with the old
        // price bound twice. If 4.25 was read and another user has since stored 4.50, no row
        // matches and the count is 0.
        Query(m_pConnection,
              "UPDATE dbo.PRODUCTS SET PERIGR = ?, KATHG = ?, TIMH = CAST(? AS decimal(14,2)) WHERE KODIKOS = ? "
              "AND COALESCE(PERIGR, '') = ? AND COALESCE(KATHG, '') = ? "
              "AND (TIMH = CAST(? AS decimal(14,2)) OR (TIMH IS NULL AND CAST(? AS decimal(14,2)) IS NULL))",
              {product.name, product.category, PriceParameter(product.price), m_read.code, m_read.name, m_read.category, readPrice,
               readPrice},
              &affected);
        if (affected == 1) {
            // The stored values become the new baseline; with the old ones, a second save from the
            // same dialog would no longer match the row.
            m_read = product;
            SetModified(FALSE);
            return TRUE;
        }
        CString text;
        text.LoadString(IDS_PHARMACY_CHANGED_MEANWHILE);
        MessageBox(text, CString(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    } catch (const _com_error& error) {
        ShowComError(error);
        return FALSE;
    }
}

} // namespace pharmacy
