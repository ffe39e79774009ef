// The grid editors the editable list hands out per column editor type, registered with the
// lists when the library is loaded.
#include "tvframelib/params/GrdInPlace.h"

#include "tvframelib/lists/XListCtrl.h"
#include "tvframelib/params/ADOGetPrmEditCtrl.h"
#include "tvframelib/params/GrdInPlaceMdi.h"
#include "tvframelib/params/GrdInPlacePPrm.h"

namespace {

class GridEditors : public IXListCellEditors {
public:
    CXListCellEditor* Create(CXListCtrl& list, int kind, BOOL mdi) override
    {
        if (!mdi) {
            switch (kind) {
            case XLIST_EDIT_TEXT:
                return new CGrdInPlaceEdit(&list);
            case XLIST_EDIT_CHOICE:
                return new CGrdInPlaceCombo(&list);
            case XLIST_EDIT_LOOKUP:
                return new CGrdInPlacePrm(&list);
            case XLIST_EDIT_USERLOOKUP:
                return new CGrdInPlacePPrm(&list);
            default:
                return nullptr;
            }
        }
        if (kind == XLIST_EDIT_LOOKUP)
            return new CGrdInPlacePrmMdi();
        if (kind != XLIST_EDIT_TEXT && kind != XLIST_EDIT_CHOICE && kind != XLIST_EDIT_USERLOOKUP)
            return nullptr;
        auto* edit = new CGrdInPlaceEditMdi();
        // Choice and user-lookup columns have no editor of their own here: the text must still be
        // one of the column's values, or a code at all.
        if (kind == XLIST_EDIT_CHOICE) {
            for (POSITION pos = list.m_Columns.GetColFirstData(list.m_nCurCol); pos;)
                edit->m_lstChoices.AddTail(list.m_Columns.GetColNextData(list.m_nCurCol, pos));
        }
        edit->m_bRequired = kind == XLIST_EDIT_USERLOOKUP;
        return edit;
    }

    void FillLookup(CXListCellEditor& editor, _ConnectionPtr connection, UINT limitText, const CString& message) override
    {
        CADOGetPrmEditCtrl* code = editor.GetCodeCtrl();
        CADOGetPrmEditCtrl* description = editor.GetDescCtrl();
        if (code) {
            code->m_pConnection = connection;
            code->SetLimitText(limitText);
            code->SetMessageStr(message);
        }
        if (description)
            description->m_pConnection = connection;
        if (code && description) {
            code->m_pNextCtrl = description;
            description->m_pPrevCtrl = code;
        }
    }
};

} // namespace

void InstallGridEditors()
{
    static GridEditors editors;
    CXListCtrl::SetCellEditors(&editors);
}

namespace {
// The library's lists edit with these editors as soon as it is loaded.
const bool kGridEditorsInstalled = (InstallGridEditors(), true);
} // namespace
