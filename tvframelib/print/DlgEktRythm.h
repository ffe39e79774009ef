// CDlgEktRythm: the editor of one printer definition (a row of PRTSETUP). Each control
// sequence is shown as decimal codes separated by commas (a byte above 127 as a negative
// number) and stored as the bytes themselves.
//
// Modes (CMDIDialog::m_nDlgMode): 1 new (the code is typed and checked when it is left),
// 2 delete, 4 edit (the code cannot change), 8 view (every edit disabled).
//
// Invariants:
//  1. The code, name and every sequence reach SQL as bound parameters.
//  2. A definition that users are linked to in PRTUSERS is never deleted.
#pragma once

#include "tvframelib/controls/XEdit.h"
#include "tvframelib/frame/ADODialog.h"

#include <array>

class CDlgEktRythm : public CADODialog {
    DECLARE_DYNAMIC(CDlgEktRythm)

public:
    explicit CDlgEktRythm(CWnd* parent = nullptr);
    ~CDlgEktRythm() override;

    // The sequence columns with their edits, in the table's order.
    struct SequenceField {
        const char* column;
        UINT editId;
    };
    static const std::array<SequenceField, 32>& SequenceFields();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Writes the definition; FALSE (nothing written) when the code is empty or the database
    // refuses the row.
    BOOL UpdateRecord() override;
    // Deletes the definition unless users are linked to it (message 36); FALSE when nothing
    // was deleted.
    BOOL DeleteRecord() override;
    BOOL DeleteNewRecord() override { return TRUE; }
    // A new definition's code must be given and be new (messages 37 and 38).
    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override;

    // Shows the row of m_strKppPrn in the edits.
    void FillFields();
    void DisableFlds();
    // The number of PRTSETUP rows with `code`.
    long CheckCode(const CString& code);
    static CString StrToAsc(const CString& text);
    static CString AscToStr(const CString& text);

    CString m_strKppPrn;
    CString m_strSql;
    CString m_strCaption; // the caption given by the list; empty: the template's

private:
    CString Msg(UINT number, const char* defaultText);
    CXEdit m_edCode, m_edAA, m_edName;
    std::array<CXEdit, 32> m_edSequences;
};
