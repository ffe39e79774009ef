// CEtairDoy: the tax offices (ΔΟΥ) of dbo.PP_DOY in an editable list: code, description and
// TAXIS code, each row edited in place and written back by the list with bound values.
#pragma once

#include "tvframelib/frame/ADODialog.h"
#include "tvframelib/lists/ADOListCtrl.h"

class CEtairDoy : public CADODialog {
    DECLARE_DYNAMIC(CEtairDoy)

public:
    explicit CEtairDoy(CWnd* parent = nullptr);
    ~CEtairDoy() override;
    CEtairDoy& operator=(const CEtairDoy& other);

    void DoDataExchange(CDataExchange* dx) override;
    // FALSE when the toolbar cannot be created.
    BOOL OnInitDialog() override;

    CADOListCtrl m_List;

protected:
    void OnTarvoNew() { m_List.ItemInsert(); }
    void OnTarvoOpen() { m_List.ItemEdit(); }
    void OnEditClear() { m_List.ItemDelete(TRUE); }
    void OnEditClearAll() { m_List.ItemDeleteAll(); }
    void OnTarvoRefresh() { m_List.Refresh(); }
    void OnFilePrint() { m_List.Print(); }
    // The list's proposal to widen its columns (lParam per column) to fill the dialog.
    LRESULT OnWidthChng(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
