// The grid editors the editable list hands out per column editor type (see XListCellEditor.h).
#include "tvframelib/lists/XListCtrl.h"

#include "tvframelib/lists/GrdInPlaceMdi.h"
#include "tvframelib/lists/GrdInPlacePPrm.h"

namespace {
constexpr int kEditText = 0;
constexpr int kEditChoice = 1;
constexpr int kEditLookup = 4;
constexpr int kEditUserLookup = 5;
} // namespace

CXListCellEditor* CXListCtrl::CreateCellEditor(int kind, BOOL mdi)
{
    if (!mdi) {
        switch (kind) {
        case kEditText:
            return new CGrdInPlaceEdit(this);
        case kEditChoice:
            return new CGrdInPlaceCombo(this);
        case kEditLookup:
            return new CGrdInPlacePrm(this);
        case kEditUserLookup:
            return new CGrdInPlacePPrm(this);
        default:
            return nullptr;
        }
    }
    if (kind == kEditLookup)
        return new CGrdInPlacePrmMdi();
    if (kind != kEditText && kind != kEditChoice && kind != kEditUserLookup)
        return nullptr;
    auto* edit = new CGrdInPlaceEditMdi();
    // Choice and user-lookup columns have no editor of their own here: the text must still be
    // one of the column's values, or a code at all.
    if (kind == kEditChoice) {
        for (POSITION pos = m_Columns.GetColFirstData(m_nCurCol); pos;)
            edit->m_lstChoices.AddTail(m_Columns.GetColNextData(m_nCurCol, pos));
    }
    edit->m_bRequired = kind == kEditUserLookup;
    return edit;
}
