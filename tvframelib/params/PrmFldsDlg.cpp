/*
 * Edits one field's entry in the dictionary table dbo.zFields together with the message that
 * describes it. The entry is keyed by m_strTable and m_strField; its PERIGR_ID, with the table and
 * the session's language, leads to the texts in dbo.zMessages_App and, on an optional second
 * connection, to overrides in dbo.TV_CUSTOM_ZMESSAGES_APP. InitCall stores mode and key,
 * OnInitDialog attaches the controls and FillFields loads them; UpdateRecord writes the entry
 * first and the texts after it. Constant tables pair controls with columns, and their row order is
 * shared with the arrays of edits and with the SQL. Loading the library registers this dialog as
 * the field editor.
 */
#include "tvframelib/params/PrmFldsDlg.h"

#include "tvframelib/controls/InitXCtrls.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/lists/GLListCtrl.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/Params2Resource.h"
#include "tvframelib/params/ParamsQuery.h"
#include "tvframelib/params/PrmMsgDlg.h"

#include "platform/mfc/MsgBox.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CPrmFldsDlg, CADODialog)

BEGIN_MESSAGE_MAP(CPrmFldsDlg, CADODialog)
    ON_COMMAND(IDC_FLD_MSG_NEW, OnBtnNewMsg)
    ON_COMMAND(IDC_FLD_MSG_SAVE, OnBtnSaveMsg)
    ON_COMMAND(IDC_FLD_MSG_DELETE, OnBtnDelMsg)
END_MESSAGE_MAP()

namespace {

// The plain edits of the entry: control, label, column of zFields (its dictionary field too).
struct EntryEdit {
    UINT id;
    UINT label;
    const char* column;
    // TRUE binds the text as a long, FALSE as it was typed.
    bool number;
};
// Row i belongs to m_edNumbers[i], so the table and the array must grow together: UpdateRecord
// writes every row here, while loading and attaching stop at the array's size.
constexpr EntryEdit kEntryEdits[] = {
    {IDC_FLD_LEN, IDC_FLD_LEN_LBL, "FLDLEN", true},
    {IDC_FLD_DEC, IDC_FLD_DEC_LBL, "FLDDEC", true},
    {IDC_FLD_WIDTH, IDC_FLD_WIDTH_LBL, "WIDTH", true},
    {IDC_FLD_ORDER, IDC_FLD_ORDER_LBL, "FLDORDER", true},
    {IDC_FLD_EDT_PICTURE, IDC_FLD_EDT_PICTURE_LBL, "EDT_PICTURE", false},
    {IDC_FLD_PRN_PICTURE, IDC_FLD_PRN_PICTURE_LBL, "PRN_PICTURE", false},
    {IDC_FLD_SXOLIO, IDC_FLD_SXOLIO_LBL, "SXOLIO", false},
    {IDC_FLD_MSG_NUMBER, IDC_FLD_MSG_NUMBER_LBL, "PERIGR_ID", true},
};

// The five texts of a message: control of the catalogue's text, column there, control of the
// override, column of the overrides' table, dictionary fields of the two.
struct MessageText {
    UINT id;
    UINT label;
    const char* column;
    UINT customId;
    // The overrides' table has its own column names, and the dictionary describes them under a
    // third name, so each text needs all three.
    const char* customColumn;
    const char* customField;
};
// The save statements name their columns in this same order and bind the edits one after the
// other; moving a row without changing the SQL would put texts into the wrong columns.
constexpr MessageText kTexts[] = {
    {IDC_FLD_PROMPT, IDC_FLD_PROMPT_LBL, "PROMPT", IDC_FLD_CUSTOM_PROMPT, "Prompt", "CUSTOM_PROMPT"},
    {IDC_FLD_MSG_LABEL, IDC_FLD_MSG_LABEL_LBL, "MSG_LABEL", IDC_FLD_CUSTOM_LABEL, "MSG_LABEL", "CUSTOM_MSG_LABEL"},
    {IDC_FLD_TOOLTIP, IDC_FLD_TOOLTIP_LBL, "TOOLTIP", IDC_FLD_CUSTOM_TOOLTIP, "ToolTip", "CUSTOM_TOOLTIP"},
    {IDC_FLD_PRNLABEL, IDC_FLD_PRNLABEL_LBL, "PRNLABEL", IDC_FLD_CUSTOM_PRNLABEL, "PrnLabel", "CUSTOM_PRNLABEL"},
    {IDC_FLD_STATUS, IDC_FLD_STATUS_LBL, "STATUS", IDC_FLD_CUSTOM_STATUS, "Status", "CUSTOM_STATUS"},
};

// A code's position is its index in the alignment combo: L is 0, R is 1, C is 2. OnInitDialog adds
// the entries in that order.
constexpr const char kAlignCodes[] = "LRC";

// Labels that take their text from the dictionary of zFields, with the field that holds it.
constexpr std::pair<UINT, const char*> kLabels[] = {
    {IDC_FLD_NAME_LBL, "FLDNAME"},       {IDC_FLD_LEN_LBL, "FLDLEN"},          {IDC_FLD_DEC_LBL, "FLDDEC"},
    {IDC_FLD_EDT_PICTURE_LBL, "EDT_PICTURE"}, {IDC_FLD_PRN_PICTURE_LBL, "PRN_PICTURE"}, {IDC_FLD_WIDTH_LBL, "WIDTH"},
    {IDC_FLD_ALIGN_LBL, "ALIGN"},        {IDC_FLD_DEF_SORT_LBL, "OK_DEF_SORT"}, {IDC_FLD_SXOLIO_LBL, "SXOLIO"},
    {IDC_FLD_ORDER_LBL, "FLDORDER"},     {IDC_FLD_COLKEY_LBL, "COLKEY"},       {IDC_FLD_VISIBLE_LBL, "VISIBLE"},
    {IDC_FLD_TYPE_LBL, "FLDTYPE"},       {IDC_FLD_MSG_NUMBER_LBL, "PERIGR_ID"},
};

// Blank or non-numeric text gives 0, and surrounding spaces don't matter: " 12 " is 12, "12a" is
// 0.
long TextAsLong(const CString& text)
{
    return text.qt().trimmed().toLong();
}

// The editor behind Ctrl+F2: the dictionary editors' groups only.
class FieldDictionaryEditor : public CFieldInfoEditor {
public:
    BOOL MayEdit(const CString& userGroup) override { return MayEditDictionary(userGroup); }
    void Run(_ConnectionPtr connection, _ConnectionPtr customConnection, int mode, const CString& field,
             const CString& table) override
    {
        CPrmFldsDlg dialog;
        // Connections and key must be in place before DoModal, because OnInitDialog reads the
        // entry.
        dialog.m_pConnection = connection;
        dialog.m_pCustomConnection = customConnection;
        dialog.InitCall(static_cast<DWORD>(mode), field, table);
        dialog.DoModal();
    }
};

} // namespace

void InstallFieldInfoEditor()
{
    // Static because its address is handed over and must stay valid after this function returns;
    // calling again registers the same object.
    static FieldDictionaryEditor editor;
    CInitXCtrls::SetFieldInfoEditor(&editor);
}

namespace {
// The library offers the editor as soon as it is loaded.
const bool kEditorInstalled = (InstallFieldInfoEditor(), true);
} // namespace

CPrmFldsDlg::CPrmFldsDlg(CWnd* parent) : CADODialog(IDD_PRM_FLDS_DLG, parent) {}

CPrmFldsDlg::~CPrmFldsDlg() = default;

BOOL CPrmFldsDlg::InitCall(DWORD mode, const CString& field, const CString& table)
{
    // Nothing is checked or read here. An empty table or field is completed from the lists later,
    // in InitInternalParams.
    m_nDlgMode = static_cast<int>(mode);
    m_strField = field;
    m_strTable = table;
    return TRUE;
}

void CPrmFldsDlg::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    std::vector<std::pair<CWnd*, UINT>> controls = {{&m_edName, IDC_FLD_NAME},     {&m_lkType, IDC_FLD_TYPE},
                                                    {&m_cbAlign, IDC_FLD_ALIGN},   {&m_cbDefSort, IDC_FLD_DEF_SORT},
                                                    {&m_cbColKey, IDC_FLD_COLKEY}, {&m_cbVisible, IDC_FLD_VISIBLE}};
    // Controls are paired with ids by index, row i of the constant tables with element i of the
    // arrays.
    for (size_t i = 0; i < m_edNumbers.size(); ++i)
        controls.emplace_back(&m_edNumbers[i], kEntryEdits[i].id);
    for (size_t i = 0; i < m_edTexts.size(); ++i) {
        controls.emplace_back(&m_edTexts[i], kTexts[i].id);
        controls.emplace_back(&m_edCustom[i], kTexts[i].customId);
    }
    for (const auto& [control, id] : controls) {
        // OnInitDialog runs this exchange itself after the base class, so controls that already
        // have a window are passed over.
        if (!control->GetSafeHwnd() && !control->SubclassDlgItem(id, this))
            dx->Fail();
    }
}

// Settles which entry is edited. A key given in full is kept; otherwise the table comes from
// column 0 of the first list's current row and the field from column 1 of the last list's. With a
// single list both are read from it.
BOOL CPrmFldsDlg::InitInternalParams()
{
    if (!m_strTable.IsEmpty() && !m_strField.IsEmpty())
        return TRUE;
    if (m_obList.IsEmpty())
        return FALSE;
    auto* first = dynamic_cast<CGLListCtrl*>(m_obList.GetHead());
    auto* last = dynamic_cast<CGLListCtrl*>(m_obList.GetTail());
    if (!first || !last)
        return FALSE;
    m_strTable = first->GetCurCell(0);
    // A new entry has no field name yet. The name may stay empty, but without a table there is
    // nothing to edit and the answer is FALSE.
    m_strField = m_nDlgMode == 1 ? CString() : last->GetCurCell(1);
    return !m_strTable.IsEmpty();
}

BOOL CPrmFldsDlg::OnInitDialog()
{
    CADODialog::OnInitDialog();
    // Asked before anything is read or attached; a refusal ends the set-up here.
    if (!OpensForDictionaryEditor(this))
        return FALSE;
    SetAutoMenu(FALSE);
    SetIdleMessage(0u);
    CreateStatusBar(2);
    m_GenData.SetConnectionPtr(m_pConnection);
    // Needs the connection set above and must come before the table name is shown, as it may fill
    // m_strTable.
    if (!InitInternalParams()) {
        SendMessage(WM_CLOSE, 0, 0);
        return FALSE;
    }
    SetDlgItemText(IDC_FLD_TABLE, m_strTable);
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);

    CParam param;
    param.SetConnectionPtr(m_pConnection);
    // ZFIELDS is the dictionary's description of its own table, so the editor's controls are set
    // up like those of other dialogs. It stays open until the last control below has been
    // initialised.
    param.OpenFields(CString("ZFIELDS"));
    param.InitTextBox(&m_edName, CString("FLDNAME"), IDC_FLD_NAME_LBL, AFX_IDW_STATUS_BAR, this);
    for (size_t i = 0; i < m_edNumbers.size(); ++i)
        param.InitTextBox(&m_edNumbers[i], CString(kEntryEdits[i].column), kEntryEdits[i].label, AFX_IDW_STATUS_BAR, this);
    for (size_t i = 0; i < m_edTexts.size(); ++i) {
        param.InitTextBox(&m_edTexts[i], CString(kTexts[i].column), kTexts[i].label, 0, this);
        // The override edits have no label of their own, hence the 0.
        param.InitTextBox(&m_edCustom[i], CString(kTexts[i].customField), 0, 0, this);
    }
    param.InitComboBox(&m_cbColKey, CString("COLKEY"), IDC_FLD_COLKEY_LBL, AFX_IDW_STATUS_BAR, 0);
    param.InitComboBox(&m_cbVisible, CString("VISIBLE"), IDC_FLD_VISIBLE_LBL, AFX_IDW_STATUS_BAR, 0);
    for (const auto& [label, field] : kLabels) {
        const CString text = param.GetFieldInfo(CString(field)).strLabel;
        // A field without a dictionary label keeps the text of the dialog template.
        if (!text.IsEmpty())
            SetControlText(static_cast<int>(label), text, TRUE);
    }
    // The flags are stored as the position chosen in the combo, so the order of the preset's
    // entries is part of the stored data.
    for (CXCBPreset* flag : {&m_cbDefSort, &m_cbColKey, &m_cbVisible})
        flag->OnInit(0, CXCBPreset::cbtNoYes);
    m_cbAlign.ResetContent();
    const std::pair<UINT, const char*> aligns[] = {{110, "Αριστερα"}, {111, "Δεξιά"}, {112, "Κεντρο"}};
    // Positions must match kAlignCodes, which turns the selection into the stored letter and back.
    for (const auto& [number, text] : aligns)
        m_cbAlign.AddString(m_GenData.GetMessageStr(number, CString(text)).strPrompt);

    m_lkType.m_Dlg.m_Grid.InitSelected(2, 0, 0);
    param.InitGetPrmCtrl(&m_lkType, CString("FLDTYPE"), CString("zFLDTYPE"), CString("FLDTYPE"), CString("SXOLIO"),
                         IDC_FLD_TYPE_LBL, IDC_FLD_TYPE_DESCR, AFX_IDW_STATUS_BAR, TRUE, FALSE, CString("FLDTYPE"), FALSE);
    param.CloseFields();

    GetDlgItem(IDC_FLD_MSG_DELETE)->EnableWindow(FALSE);
    FillFields();
    RepositionsCtrls();
    return TRUE;
}

void CPrmFldsDlg::SetTexts(std::array<CXEdit, 5>& edits, const CString* texts)
{
    // A null `texts` empties all five edits; otherwise it must point to at least five strings.
    for (size_t i = 0; i < edits.size(); ++i)
        edits[i].SetWindowText(texts ? texts[i] : CString());
}

BOOL CPrmFldsDlg::FillFields()
{
    // Mode 1 is a new entry and has nothing to load. In the other three the name is read-only,
    // because it is part of the key by which UpdateRecord finds the row.
    if (m_nDlgMode != 1 && m_nDlgMode != 2 && m_nDlgMode != 4 && m_nDlgMode != 8)
        return FALSE;
    if (m_nDlgMode != 1)
        m_edName.SetReadOnly(TRUE);
    if (m_nDlgMode == 1)
        return TRUE;
    CGenData row;
    // The LEFT JOIN keeps a field whose message is missing, and the language is tested in the join
    // for the same reason: in the WHERE it would drop such a row. The language is therefore the
    // first "?" and the first value.
    if (!tv::params::OpenBound(row, m_pConnection,
                               CString("SELECT F.*, M.PROMPT, M.MSG_LABEL, M.TOOLTIP, M.PRNLABEL, M.STATUS FROM dbo.zFields F "
                                       "LEFT JOIN dbo.zMessages_App M ON M.TABLENAME = F.TABLENAME AND M.MSGID = F.PERIGR_ID "
                                       "AND M.LANGID = ? WHERE F.TABLENAME = ? AND F.FLDNAME = ?"),
                               {_variant_t(static_cast<long>(CTVSession::m_nLangID)), _variant_t(m_strTable), _variant_t(m_strField)}))
        return FALSE;
    if (row.IsRecSetEmpty() || row.ADOIsEOF()) {
        row.ADOCloseRecordset();
        return FALSE;
    }
    m_edName.SetWindowText(row.GetStrField(CString("FLDNAME")));
    m_lkType.SetWindowText(row.GetStrField(CString("FLDTYPE")));
    for (size_t i = 0; i < m_edNumbers.size(); ++i)
        m_edNumbers[i].SetWindowText(row.GetStrField(CString(kEntryEdits[i].column)));
    const CString message = row.GetStrField(CString("PERIGR_ID"));
    // The save and delete buttons act on this shown number, not on the number being typed in the
    // other edit.
    SetDlgItemText(IDC_FLD_MSG_SHOWN, message);
    CString texts[5];
    for (size_t i = 0; i < 5; ++i)
        texts[i] = row.GetStrField(CString(kTexts[i].column));
    SetTexts(m_edTexts, texts);
    const CString align = row.GetStrField(CString("ALIGN")).qt().trimmed().toUpper();
    if (align.GetLength() == 1) {
        // A character outside Latin-1 becomes 0, for which strchr finds the string's end; the test
        // of *at rejects that. A stored "r" becomes "R", is found at index 1 and selects the
        // second entry.
        if (const char* at = std::strchr(kAlignCodes, align.qt().at(0).toLatin1()); at && *at)
            m_cbAlign.SetCurSel(static_cast<int>(at - kAlignCodes));
    }
    m_cbDefSort.SetCurSel(static_cast<int>(TextAsLong(row.GetStrField(CString("OK_DEF_SORT")))));
    // The sign is dropped, so a flag stored as -1 selects entry 1 just like a stored 1.
    m_cbColKey.SetCurSel(static_cast<int>(std::labs(TextAsLong(row.GetStrField(CString("COLKEY"))))));
    m_cbVisible.SetCurSel(static_cast<int>(std::labs(TextAsLong(row.GetStrField(CString("VISIBLE"))))));
    row.ADOCloseRecordset();

    if (!m_pCustomConnection)
        return TRUE;
    CGenData custom;
    // Starts as five empty texts, so a message without an override row shows empty override edits.
    CString overrides[5];
    if (tv::params::OpenBound(custom, m_pCustomConnection,
                              CString("SELECT Prompt, MSG_LABEL, ToolTip, PrnLabel, Status FROM dbo.TV_CUSTOM_ZMESSAGES_APP "
                                      "WHERE LangID = ? AND TABLENAME = ? AND MsgID = ?"),
                              {_variant_t(static_cast<long>(CTVSession::m_nLangID)), _variant_t(m_strTable), _variant_t(TextAsLong(message))})) {
        if (!custom.IsRecSetEmpty() && !custom.ADOIsEOF()) {
            for (size_t i = 0; i < 5; ++i)
                overrides[i] = custom.GetStrField(CString(kTexts[i].customColumn));
        }
        custom.ADOCloseRecordset();
    }
    SetTexts(m_edCustom, overrides);
    return TRUE;
}

BOOL CPrmFldsDlg::CheckKodikos()
{
    const CString name = GetEditText(IDC_FLD_NAME);
    if (!tv::params::CodeIsGiven(name))
        return FALSE;
    // The entry's own name is accepted without a query, since the count would find the entry
    // itself and report it as used.
    if (name == m_strField)
        return TRUE;
    return tv::params::CodeIsFree(m_pConnection, CString("SELECT COUNT(*) AS N FROM dbo.zFields WHERE TABLENAME = ? AND FLDNAME = ?"),
                                  {_variant_t(m_strTable), _variant_t(name)});
}

// Brings the typed message number on screen: an existing message is loaded, a missing one is
// created after a question. The shown number changes only after one of the two succeeded, so the
// save button keeps acting on the message whose texts are visible.
BOOL CPrmFldsDlg::ShowMessage()
{
    const long number = TextAsLong(GetEditText(IDC_FLD_MSG_NUMBER));
    // The SELECT and the INSERT below both take language, table and number in this order.
    const std::vector<_variant_t> key = {_variant_t(static_cast<long>(CTVSession::m_nLangID)), _variant_t(m_strTable), _variant_t(number)};
    CGenData row;
    if (!tv::params::OpenBound(row, m_pConnection,
                               CString("SELECT PROMPT, MSG_LABEL, TOOLTIP, PRNLABEL, STATUS FROM dbo.zMessages_App "
                                       "WHERE LANGID = ? AND TABLENAME = ? AND MSGID = ?"),
                               key))
        return FALSE;
    CString numberText;
    numberText.Format("%ld", number);
    if (!row.IsRecSetEmpty() && !row.ADOIsEOF()) {
        CString texts[5];
        for (size_t i = 0; i < 5; ++i)
            texts[i] = row.GetStrField(CString(kTexts[i].column));
        row.ADOCloseRecordset();
        SetDlgItemText(IDC_FLD_MSG_SHOWN, numberText);
        SetTexts(m_edTexts, texts);
        return TRUE;
    }
    row.ADOCloseRecordset();
    CString question;
    question.Format("ΔΕΝ ΥΠΑΡΧΕΙ ΕΓΓΡΑΦΗ ΜΕ ID = %ld. Θέλετε να τη δημιουργήσετε;", number);
    // No is the default button, so a mistyped number doesn't create a message by a quick Enter.
    if (AfxMessageBox(question, MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return FALSE;
    if (!tv::params::ExecBound(m_pConnection,
                               CString("INSERT INTO dbo.zMessages_App (LANGID, TABLENAME, MSGID, PROMPT) VALUES (?, ?, ?, '')"), key))
        return FALSE;
    SetDlgItemText(IDC_FLD_MSG_SHOWN, numberText);
    // The new row has no texts yet, so those of the previous message must leave the edits.
    SetTexts(m_edTexts, nullptr);
    return TRUE;
}

BOOL CPrmFldsDlg::CtrlLostFocus(CWnd* control, BOOL)
{
    // Once the dialog is closing, an unfinished name or number must not raise questions.
    if (m_bClosing || !control)
        return TRUE;
    switch (control->GetDlgCtrlID()) {
    case IDC_FLD_NAME:
        return CheckKodikos();
    case IDC_FLD_MSG_NUMBER:
        return ShowMessage();
    default:
        return TRUE;
    }
}

BOOL CPrmFldsDlg::SaveMessageTexts(long message)
{
    std::vector<_variant_t> values;
    for (const CXEdit& edit : m_edTexts) {
        CString text;
        edit.GetWindowText(text);
        values.emplace_back(text);
    }
    // The key follows the five texts because the WHERE comes after the SET. The number of changed
    // rows isn't asked for, so an entry without a message row still saves with TRUE.
    values.insert(values.end(), {_variant_t(static_cast<long>(CTVSession::m_nLangID)), _variant_t(m_strTable), _variant_t(message)});
    return tv::params::ExecBound(m_pConnection,
                                 CString("UPDATE dbo.zMessages_App SET PROMPT = ?, MSG_LABEL = ?, TOOLTIP = ?, PRNLABEL = ?, STATUS = ? "
                                         "WHERE LANGID = ? AND TABLENAME = ? AND MSGID = ?"),
                                 values);
}

BOOL CPrmFldsDlg::SaveCustomMessage(long message)
{
    // Overrides are optional; TRUE lets UpdateRecord succeed without a second database.
    if (!m_pCustomConnection)
        return TRUE;
    std::vector<_variant_t> texts;
    bool any = false;
    for (const CXEdit& edit : m_edCustom) {
        CString text;
        edit.GetWindowText(text);
        text.Trim();
        // Texts are trimmed first, so an override of spaces counts as blank. One filled text is
        // enough to keep the row, and the others are then stored blank.
        any = any || !text.IsEmpty();
        texts.emplace_back(text);
    }
    const std::vector<_variant_t> key = {_variant_t(static_cast<long>(CTVSession::m_nLangID)), _variant_t(m_strTable), _variant_t(message)};
    const CString where("WHERE LangID = ? AND TABLENAME = ? AND MsgID = ?");
    // With all five blank the row is removed rather than stored empty.
    if (!any)
        return tv::params::ExecBound(m_pCustomConnection, CString("DELETE FROM dbo.TV_CUSTOM_ZMESSAGES_APP ") + where, key);
    std::vector<_variant_t> values = texts;
    values.insert(values.end(), key.begin(), key.end());
    long changed = 0;
    if (!tv::params::ExecBound(m_pCustomConnection,
                               CString("UPDATE dbo.TV_CUSTOM_ZMESSAGES_APP SET Prompt = ?, MSG_LABEL = ?, ToolTip = ?, PrnLabel = ?, "
                                       "Status = ? ") + where,
                               values, &changed))
        return FALSE;
    // An update that met a row is enough; 0 changed rows means there is no override yet and the
    // INSERT below makes one.
    if (changed > 0)
        return TRUE;
    // The order turns round: the UPDATE takes texts then key, the INSERT key then texts.
    values = key;
    values.insert(values.end(), texts.begin(), texts.end());
    return tv::params::ExecBound(m_pCustomConnection,
                                 CString("INSERT INTO dbo.TV_CUSTOM_ZMESSAGES_APP (LangID, TABLENAME, MsgID, Prompt, MSG_LABEL, ToolTip, "
                                         "PrnLabel, Status) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                 values);
}

void CPrmFldsDlg::OnBtnSaveMsg()
{
    CString shown = GetEditText(IDC_FLD_MSG_SHOWN);
    shown.TrimRight();
    // No message is shown, for instance after a delete, so there is nothing to save.
    if (shown.IsEmpty())
        return;
    const long message = TextAsLong(shown);
    SaveMessageTexts(message);
    SaveCustomMessage(message);
}

void CPrmFldsDlg::OnBtnNewMsg()
{
    OnBtnSaveMsg();   // the shown message is saved first
    // CountBound returns the first column of the row whatever the query computes, so it serves for
    // a MAX as well. Numbers from 10000 up are left out of the search: with 41 as the highest
    // below that, the new message gets 42.
    const long count = tv::params::CountBound(
        m_pConnection, CString("SELECT MAX(MSGID) AS N FROM dbo.zMessages_App WHERE LANGID = ? AND TABLENAME = ? AND MSGID < 10000"),
        {_variant_t(static_cast<long>(CTVSession::m_nLangID)), _variant_t(m_strTable)});
    const long number = (count < 0 ? 0 : count) + 1;
    if (!tv::params::ExecBound(m_pConnection, CString("INSERT INTO dbo.zMessages_App (LANGID, TABLENAME, MSGID) VALUES (?, ?, ?)"),
                               {_variant_t(static_cast<long>(CTVSession::m_nLangID)), _variant_t(m_strTable), _variant_t(number)}))
        return;
    CString text;
    text.Format("%ld", number);
    // Both numbers move to the new message, but the entry refers to it only after UpdateRecord has
    // stored this edit as PERIGR_ID.
    SetDlgItemText(IDC_FLD_MSG_NUMBER, text);
    SetDlgItemText(IDC_FLD_MSG_SHOWN, text);
    SetTexts(m_edTexts, nullptr);
}

void CPrmFldsDlg::OnBtnDelMsg()
{
    CString shown = GetEditText(IDC_FLD_MSG_SHOWN);
    shown.TrimRight();
    if (shown.IsEmpty())
        return;
    if (!tv::params::ExecBound(m_pConnection, CString("DELETE FROM dbo.zMessages_App WHERE LANGID = ? AND TABLENAME = ? AND MSGID = ?"),
                               {_variant_t(static_cast<long>(CTVSession::m_nLangID)), _variant_t(m_strTable), _variant_t(TextAsLong(shown))}))
        return;
    // With the shown number empty, the save and delete buttons do nothing until another message is
    // shown.
    SetDlgItemText(IDC_FLD_MSG_SHOWN, CString());
    SetTexts(m_edTexts, nullptr);
}

// Writes the controls to dbo.zFields, as an INSERT in mode 1 and as an UPDATE otherwise, and then
// the message's texts. `columns` and `values` are filled in step, since the n-th column takes the
// n-th "?".
BOOL CPrmFldsDlg::UpdateRecord()
{
    // The entry's columns and their values, in one statement: a new entry is written whole or
    // not at all, so a refused store never leaves a half-made row behind.
    std::vector<CString> columns = {CString("FLDTYPE")};
    std::vector<_variant_t> values = {_variant_t(TextAsLong(GetEditText(IDC_FLD_TYPE)))};
    for (const EntryEdit& e : kEntryEdits) {
        const CString text = GetEditText(static_cast<int>(e.id));
        columns.emplace_back(e.column);
        values.push_back(e.number ? _variant_t(TextAsLong(text)) : _variant_t(text));
    }
    const std::pair<CXCBPreset*, const char*> flags[] = {{&m_cbDefSort, "OK_DEF_SORT"}, {&m_cbColKey, "COLKEY"}, {&m_cbVisible, "VISIBLE"}};
    for (const auto& [flag, column] : flags) {
        columns.emplace_back(column);
        // A combo without a selection reports -1, which is stored as 0.
        values.emplace_back(static_cast<long>(std::max(flag->GetCurSel(), 0)));
    }
    // Without a chosen alignment the column is left out altogether, so an UPDATE keeps the stored
    // letter.
    if (const int align = m_cbAlign.GetCurSel(); align >= 0 && align < 3) {
        columns.emplace_back("ALIGN");
        values.emplace_back(CString(kAlignCodes[align]));
    }
    const CString name = m_nDlgMode == 1 ? GetEditText(IDC_FLD_NAME) : m_strField;
    // The key goes last, which suits both forms: TABLENAME and FLDNAME end the INSERT's column
    // list and also form the UPDATE's WHERE.
    values.insert(values.end(), {_variant_t(m_strTable), _variant_t(name)});
    CString sql;
    if (m_nDlgMode == 1) {
        CString markers;
        for (const CString& column : columns) {
            sql += column + CString(", ");
            markers += CString("?, ");
        }
        // With the columns FLDTYPE and FLDLEN alone, the loop leaves "FLDTYPE, FLDLEN, " and "?,
        // ?, "; the fixed endings complete them to four columns and four markers.
        sql = CString("INSERT INTO dbo.zFields (") + sql + CString("TABLENAME, FLDNAME) VALUES (") + markers + CString("?, ?)");
    } else {
        // The still empty text marks the first column, which gets the UPDATE head; each later one
        // gets a comma.
        for (const CString& column : columns)
            sql += (sql.IsEmpty() ? CString("UPDATE dbo.zFields SET ") : CString(", ")) + column + CString(" = ?");
        sql += CString(" WHERE TABLENAME = ? AND FLDNAME = ?");
    }
    long changed = 0;
    // 0 changed rows means that the entry is no longer there; its texts are then left alone.
    if (!tv::params::ExecBound(m_pConnection, sql, values, &changed) || changed == 0)
        return FALSE;
    const long message = TextAsLong(GetEditText(IDC_FLD_MSG_NUMBER));
    // The entry is already stored at this point, so FALSE from here concerns the texts. Overrides
    // are written only after the catalogue's texts succeeded.
    return SaveMessageTexts(message) && SaveCustomMessage(message);
}

BOOL CPrmFldsDlg::DeleteRecord()
{
    // Removes the dictionary entry alone; the message it refers to stays in the catalogue.
    tv::params::ExecBound(m_pConnection, CString("DELETE FROM dbo.zFields WHERE TABLENAME = ? AND FLDNAME = ?"),
                          {_variant_t(m_strTable), _variant_t(m_strField)});
    return TRUE;
}
