/*
 * Moves a company's fields between the card's open row and the controls of its two pages. Both
 * pages follow the same path: DoDataExchange attaches the controls, InitControls takes their
 * set-up from the field dictionary, FillFields loads the texts and UpdateRecord writes them back.
 * Tables of fields drive these loops, so a plain edit needs no code of its own. The pages do not
 * save anything themselves: they share the card's m_GenData, and the card must have set m_pKart,
 * the query and, when saving a new company, an added row before it calls them. CtrlLostFocus
 * handles the steps between controls and, after the last one, hands over to the card.
 */
#include "tvframelib/admin/AdminText.h"
#include "tvframelib/admin/CompaniesResource.h"
#include "tvframelib/admin/EtaireiaKart.h"
#include "tvframelib/data/ADODatabase.h"
#include "tvframelib/frame/FrameIds.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/ParamsQuery.h"

#include "platform/mfc/MsgBox.h"

namespace {

using tv::admin::TrimmedRight;

// The general page's edits: control, row field, dictionary field, label.
struct GenField {
    CXEdit CEtaireiaTPGen::*edit;
    UINT id;
    const char* field;
    const char* dictionary;
    UINT label;
};

// An edit added here is attached, loaded and saved by the loops below. The code and the connection
// string have exceptions in them, and the tax-office field and the category list are handled by
// hand because they are controls of other types.
const GenField kGenFields[] = {
    {&CEtaireiaTPGen::m_edKodikos, IDC_GEN_KODIKOS, "Kodikos", "KODIKOS", IDC_GEN_KODIKOS_LBL},
    {&CEtaireiaTPGen::m_edEpon, IDC_GEN_EPON, "Epon", "EPON", IDC_GEN_EPON_LBL},
    {&CEtaireiaTPGen::m_edOnoma, IDC_GEN_ONOMA, "Onoma", "ONOMA", IDC_GEN_ONOMA_LBL},
    {&CEtaireiaTPGen::m_edOnPatros, IDC_GEN_ONPATROS, "OnPatros", "ONPATROS", IDC_GEN_ONPATROS_LBL},
    {&CEtaireiaTPGen::m_edEpaggelma, IDC_GEN_EPAGGELMA, "Epaggelma", "EPAGGELMA", IDC_GEN_EPAGGELMA_LBL},
    {&CEtaireiaTPGen::m_edOdos, IDC_GEN_ODOS, "Odos", "ODOS", IDC_GEN_ODOS_LBL},
    {&CEtaireiaTPGen::m_edArithmos, IDC_GEN_ARITHMOS, "Arithmos", "ARITHMOS", IDC_GEN_ARITHMOS_LBL},
    {&CEtaireiaTPGen::m_edPoli, IDC_GEN_POLI, "Poli", "POLI", IDC_GEN_POLI_LBL},
    {&CEtaireiaTPGen::m_edTK, IDC_GEN_TK, "TK", "TK", IDC_GEN_TK_LBL},
    {&CEtaireiaTPGen::m_edAFM, IDC_GEN_AFM, "AFM", "AFM", IDC_GEN_AFM_LBL},
    {&CEtaireiaTPGen::m_edADT, IDC_GEN_ADT, "ADT", "ADT", IDC_GEN_ADT_LBL},
    {&CEtaireiaTPGen::m_edAFAE, IDC_GEN_AFAE, "AFAE", "AFAE", IDC_GEN_AFAE_LBL},
    {&CEtaireiaTPGen::m_edTel, IDC_GEN_TEL, "Tel", "TEL", IDC_GEN_TEL_LBL},
    {&CEtaireiaTPGen::m_edFax, IDC_GEN_FAX, "Fax", "FAX", IDC_GEN_FAX_LBL},
    {&CEtaireiaTPGen::m_edEmail, IDC_GEN_EMAIL, "Email", "EMAIL", IDC_GEN_EMAIL_LBL},
    {&CEtaireiaTPGen::m_edURL, IDC_GEN_URL, "URL", "URL", IDC_GEN_URL_LBL},
    {&CEtaireiaTPGen::m_edSyntEpag, IDC_GEN_SYNTEPAG, "SyntEpag", "SYNTEPAG", IDC_GEN_SYNTEPAG_LBL},
    {&CEtaireiaTPGen::m_edSyntEpon, IDC_GEN_SYNTEPON, "SyntEpon", "SYNTEPON", IDC_GEN_SYNTEPON_LBL},
    {&CEtaireiaTPGen::m_edXrhsh, IDC_GEN_XRHSH, "Xrhsh", "XRHSH", IDC_GEN_XRHSH_LBL},
    {&CEtaireiaTPGen::m_edConnStr, IDC_GEN_CONNSTR, "ConnStr", "CONNSTR", IDC_GEN_CONNSTR_LBL},
};

// The pharmacy page's edits in load and save order: control, column, dictionary field, label.
struct FarmField {
    UINT id;
    const char* column;
    const char* dictionary;
    UINT label;
};

// The index ties each row to m_edFields, so both must keep the same 13 places. The column and the
// dictionary name are separate because they can differ: FAR_IMS_MHTR is looked up as
// FAR_IMS_ARI_MHTR.
const FarmField kFarmFields[13] = {
    {3087, "FAR_ARI_MHTR", "FAR_ARI_MHTR", 3086},
    {3089, "FAR_ARI_MHTR_TSAY", "FAR_ARI_MHTR_TSAY", 3088},
    {3099, "FAR_ARI_MHTR_TSAY2", "FAR_ARI_MHTR_TSAY2", 3098},
    {3101, "FAR_ARI_MHTR_TSAY3", "FAR_ARI_MHTR_TSAY3", 3100},
    {3103, "FAR_ARI_MHTR_TSAY4", "FAR_ARI_MHTR_TSAY4", 3102},
    {3105, "FAR_ARI_MHTR_TSAY5", "FAR_ARI_MHTR_TSAY5", 3104},
    {3109, "FAR_YP_YG", "FAR_YP_YG", 3108},
    {3091, "FAR_CODE_YP_YG", "FAR_CODE_YP_YG", 3090},
    {3111, "FAR_YP_YG_NOM", "FAR_YP_YG_NOM", 3110},
    {3107, "FAR_CODE_YP_YG_NOM", "FAR_CODE_YP_YG_NOM", 3106},
    {3093, "FAR_ARI_MHTR_SYN", "FAR_ARI_MHTR_SYN", 3092},
    {3095, "FAR_IMS_MHTR", "FAR_IMS_ARI_MHTR", 3094},
    {3097, "FAR_IMS_GEO_XOR", "FAR_IMS_GEO_XOR", 3096},
};

bool RecordsetOpen(CGenData& data)
{
    _RecordsetPtr rows = data.GetRecordsetPtr();
    // The state is a set of bits, so an open recordset that is also busy still counts as open; a
    // comparison for equality would miss it.
    return rows && (rows->GetState() & adStateOpen);
}

// Opens the card's query on the card's data object when it is not open (not for a new row).
BOOL EnsureCardRow(CEtaireiaKart* card, int mode)
{
    // Reopens the shared row if it has been closed and leaves an open one alone, so both pages
    // stay on the same row. A new company needs no recordset here, since the card opens one when
    // it saves. The card's FillFields must have set m_strRecordSource before this runs.
    if (mode == TV_MODE_NEW || RecordsetOpen(card->m_GenData))
        return TRUE;
    return card->m_GenData.ADOOpenRecordset(card->m_strRecordSource, adOpenKeyset, adUseClient, adCmdText, TRUE);
}

// The edit's mask, length and status texts from the dictionary field; its label takes the
// field's label text with dot leaders.
void SetUpFromDictionary(CParam& param, CMDIDialog* page, CXEdit& edit, const char* field, UINT label)
{
    param.InitTextBox(&edit, CString(field), label, 0, page);
    const CString text = param.GetFieldInfo(CString(field)).strLabel;
    if (!text.IsEmpty())
        page->SetControlText(static_cast<int>(label), text, TRUE);
}

bool HasRow(CGenData& data)
{
    // The order counts: ADO raises an error when EOF is asked of a closed recordset, so the state
    // is tested first.
    return RecordsetOpen(data) && !data.IsRecSetEmpty() && !data.ADOIsEOF();
}

} // namespace

// ---- general page ------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CEtaireiaTPGen, CTabPageDlg)

BEGIN_MESSAGE_MAP(CEtaireiaTPGen, CTabPageDlg)
    ON_BN_CLICKED(IDC_GEN_CONNSTR_BTN, OnBtnConnection)
END_MESSAGE_MAP()

CEtaireiaTPGen::CEtaireiaTPGen(CWnd* parent) : CEtaireiaTPGen(IDD_ETAIREIA_GEN, parent) {}

CEtaireiaTPGen::CEtaireiaTPGen(UINT templateId, CWnd* parent) : CTabPageDlg(templateId, parent) {}

CEtaireiaTPGen::~CEtaireiaTPGen() = default;

void CEtaireiaTPGen::SetTabText()
{
    CGenData texts;
    texts.SetMsgGroup(CString("ETEREIES"));
    m_strTabText = texts.GetMessageStr(static_cast<UINT>(-1), CString("Γενικά")).strPrompt;
}

// Only attaches controls; the texts are moved by FillFields and UpdateRecord. It runs more than
// once, from OnInitDialog and again from UpdateData, so a control that already has a window is
// skipped, as attaching it twice would be an error. A control missing from the template ends the
// exchange through Fail, which throws.
void CEtaireiaTPGen::DoDataExchange(CDataExchange* dx)
{
    CTabPageDlg::DoDataExchange(dx);
    for (const GenField& f : kGenFields) {
        CXEdit& edit = this->*f.edit;
        if (!edit.GetSafeHwnd() && !edit.SubclassDlgItem(f.id, this))
            dx->Fail();
    }
    if (!m_edDoy.GetSafeHwnd() && !m_edDoy.SubclassDlgItem(IDC_GEN_DOY, this))
        dx->Fail();
    if (!m_cbKatBib.GetSafeHwnd() && !m_cbKatBib.SubclassDlgItem(IDC_GEN_KATBIB, this))
        dx->Fail();
}

BOOL CEtaireiaTPGen::OnInitDialog()
{
    SetTabText();
    CTabPageDlg::OnInitDialog();
    SetAutoMenu(FALSE);
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    return TRUE;
}

BOOL CEtaireiaTPGen::InitControls()
{
    // A call before the page is ready changes nothing and leaves m_bControlsReady unset, so a
    // later call can still do the work, and do it once.
    if (!m_bInitialised || m_bControlsReady)
        return TRUE;
    m_bControlsReady = TRUE;
    CParam param;
    param.SetConnectionPtr(m_pConnection);
    param.OpenFields(CString("ETEREIES"));
    for (const GenField& f : kGenFields) {
        if (f.id != IDC_GEN_CONNSTR)
            SetUpFromDictionary(param, this, this->*f.edit, f.dictionary, f.label);
    }
    param.InitGetPrmCtrl(&m_edDoy, CString("KPP_DOY"), CString("PP_DOY"), CString("KPP_DOY"), CString("PER_DOY"), IDC_GEN_DOY_LBL, IDC_GEN_DOY_DESCR,
                         0, 0, 0, CString(), 0);
    m_edConnStr.SetLimitText(255);
    param.CloseFields();
    m_cbKatBib.OnInit(0, 1);
    m_edURL.m_bEnterNext = FALSE;
    return TRUE;
}

BOOL CEtaireiaTPGen::FillFields()
{
    if ((m_nDlgMode & 0x0F) == 0 || !m_bInitialised)
        return FALSE;
    const BOOL readOnly = m_nDlgMode == TV_MODE_VIEW || m_nDlgMode == TV_MODE_DELETE;
    if (readOnly)
        m_edDoy.EnableWindow(FALSE);
    if (!EnsureCardRow(m_pKart, m_nDlgMode))
        return FALSE;
    if (m_nDlgMode == TV_MODE_NEW) {
        for (const GenField& f : kGenFields)
            (this->*f.edit).SetWindowText(CString());
        m_edDoy.SetWindowText(CString());
        m_cbKatBib.SetCurSel(0);
        // With no loaded code, a typed code counts as changed, so CheckKodikos looks it up in the
        // table.
        m_strLoadedKodikos.Empty();
    } else if (HasRow(m_pKart->m_GenData)) {
        for (const GenField& f : kGenFields)
            m_pKart->LoadTxtEdit(CString(f.field), this->*f.edit);
        m_pKart->LoadTxtGetPrm(CString("KPP_DOY"), m_edDoy);
        if (!TrimmedRight(GetEditText(IDC_GEN_DOY)).IsEmpty())
            m_edDoy.Validate(); // shows the tax office's name beside its code
        const CString category = m_pKart->m_GenData.GetStrField(CString("KatBIB")).Trim();
        int selection = 0;
        // Finds the list item with the stored category's text, ignoring case: a match on the third
        // item stops with i at 2. A blank or unknown category leaves the selection at 0, the first
        // item.
        for (int i = 0; !category.IsEmpty() && i < m_cbKatBib.GetCount(); ++i) {
            CString item;
            m_cbKatBib.GetLBText(i, item);
            if (item.CompareNoCase(category) == 0) {
                selection = i;
                break;
            }
        }
        m_cbKatBib.SetCurSel(selection);
        for (const GenField& f : kGenFields)
            (this->*f.edit).EnableWindow(!readOnly);
        m_edDoy.EnableWindow(!readOnly);
        // Must follow the loop above, which in modify mode enables every edit in the table, the
        // code among them.
        m_edKodikos.EnableWindow(FALSE);
        m_strLoadedKodikos = TrimmedRight(GetEditText(IDC_GEN_KODIKOS));
    }
    // Also has to come after the loop: the string can be typed only for a new company. For an
    // existing one it changes through the connection button, which this method disables only in
    // view and delete mode.
    m_edConnStr.EnableWindow(m_nDlgMode == TV_MODE_NEW);
    if (readOnly) {
        GetDlgItem(IDC_GEN_CONNSTR_BTN)->EnableWindow(FALSE);
        m_cbKatBib.EnableWindow(FALSE);
    }
    return TRUE;
}

BOOL CEtaireiaTPGen::UpdateRecord()
{
    m_strKodikos = GetEditText(IDC_GEN_KODIKOS);
    CEtaireiaKart* card = m_pKart;
    if (m_nDlgMode == TV_MODE_NEW)
        card->SaveTxtEdit(CString("Kodikos"), m_edKodikos);
    for (const GenField& f : kGenFields) {
        if (f.id != IDC_GEN_KODIKOS)
            card->SaveTxtEdit(CString(f.field), this->*f.edit);
    }
    card->SaveTxtGetPrm(CString("KPP_DOY"), m_edDoy);
    CString category;
    if (m_cbKatBib.GetCurSel() >= 0)
        m_cbKatBib.GetLBText(m_cbKatBib.GetCurSel(), category);
    card->m_GenData.SetStrField(CString("KatBIB"), category);
    return TRUE;
}

BOOL CEtaireiaTPGen::CheckKodikos()
{
    const CString code = TrimmedRight(GetEditText(IDC_GEN_KODIKOS));
    if (code.IsEmpty()) {
        AfxMessageBox(tv::admin::GeneralMessage(99, "Πρέπει να εισάγετε ΚΩΔΙΚΟ"), MB_OK);
        return FALSE;
    }
    // A company's own code must not be looked up, or its own row would be reported as a duplicate.
    // Case is ignored: with AB01 loaded, ab01 counts as unchanged.
    if (code.CompareNoCase(m_strLoadedKodikos) == 0)
        return TRUE;
    m_pKart->SetModified(TRUE);
    if (tv::params::CountBound(m_pConnection, CString("SELECT COUNT(*) FROM dbo.ETEREIES WHERE Kodikos = ?"), {_variant_t(code)}) > 0) {
        AfxMessageBox(tv::admin::GeneralMessage(13, "Ο Κωδικός Υπάρχει !"), MB_OK);
        return FALSE;
    }
    return TRUE;
}

BOOL CEtaireiaTPGen::CheckAFM()
{
    CGenData check;
    if (check.CheckAFM(GetEditText(IDC_GEN_AFM)))
        return TRUE;
    return AfxMessageBox(tv::admin::GeneralMessage(85, "Λαθος ΑΦΜ. Θελετε να συνεχίσετε ;"), MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

// FALSE means either that a value was refused or that the step was taken over by a tab change or
// by OK. Going backward checks no values, so the user can leave a wrong field that way.
BOOL CEtaireiaTPGen::CtrlLostFocus(CWnd* control, BOOL forward)
{
    if (m_bClosing || !control)
        return TRUE;
    if (!forward) {
        if (control != GetFirstCtrl(TRUE))
            return TRUE;
        m_pKart->SelectNextTab(FALSE, FALSE);
        return FALSE;
    }
    const int id = control->GetDlgCtrlID();
    if (id == IDC_GEN_KODIKOS) {
        if (CheckKodikos())
            return TRUE;
        m_pKart->SetModified(FALSE);
        return FALSE;
    }
    // The company name is copied only while the target field is blank, so text already entered
    // there is kept.
    if (id == IDC_GEN_EPON && TrimmedRight(GetEditText(IDC_GEN_SYNTEPON)).IsEmpty()) {
        const CString name = TrimmedRight(GetEditText(IDC_GEN_EPON));
        const UINT limit = m_edSyntEpon.GetLimitText();
        // SetWindowText is not held to the edit's typing limit, so the name is cut here: with a
        // limit of 20, a name of 30 characters gives its first 20. A limit of 0 means no cut.
        m_edSyntEpon.SetWindowText(limit > 0 ? name.Left(static_cast<int>(limit)) : name);
        return TRUE;
    }
    if (id == IDC_GEN_AFM)
        return CheckAFM();
    // Reached only by fields that did not return above. The OK is sent, not posted, so the card
    // has finished handling it when the call returns; nothing of the page is used after that.
    if (control == GetFirstCtrl(FALSE)) {
        if (m_pKart->m_pDlgFarm)
            m_pKart->SelectNextTab(TRUE, FALSE);
        else
            m_pKart->SendMessage(WM_COMMAND, IDOK, 0);
        return FALSE;
    }
    return TRUE;
}

void CEtaireiaTPGen::OnBtnConnection()
{
    UpdateData(TRUE);
    CString text = GetEditText(IDC_GEN_CONNSTR);
    COLEDBDataLink link;
    BOOL accepted = FALSE;
    try {
        CString leading = text;
        leading.TrimLeft();
        if (leading.IsEmpty()) {
            text = link.New(m_hWnd);
            accepted = TRUE;
        } else {
            accepted = link.Edit(text, m_hWnd);
        }
    } catch (const COLEDBException&) {
        accepted = FALSE; // cancelled: the text stays as it was
    }
    if (accepted) {
        // This works on a disabled edit too, as in modify mode, and UpdateRecord then writes the
        // new text with the other edits.
        m_edConnStr.SetWindowText(text);
        m_pKart->SetModified(TRUE);
        UpdateData(TRUE);
    }
    m_edConnStr.SetFocus();
}

// ---- pharmacy page -----------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CEtaireiaTPFarm, CTabPageDlg)

CEtaireiaTPFarm::CEtaireiaTPFarm(CWnd* parent) : CEtaireiaTPFarm(IDD_ETAIREIA_FARM, parent) {}

CEtaireiaTPFarm::CEtaireiaTPFarm(UINT templateId, CWnd* parent) : CTabPageDlg(templateId, parent) {}

CEtaireiaTPFarm::~CEtaireiaTPFarm() = default;

void CEtaireiaTPFarm::SetTabText()
{
    CGenData texts;
    texts.SetMsgGroup(CString("ETEREIES"));
    m_strTabText = texts.GetMessageStr(117, CString("Λοιπά Στοιχεία")).strPrompt;
}

void CEtaireiaTPFarm::DoDataExchange(CDataExchange* dx)
{
    CTabPageDlg::DoDataExchange(dx);
    for (int i = 0; i < 13; ++i) {
        if (!m_edFields[i].GetSafeHwnd() && !m_edFields[i].SubclassDlgItem(kFarmFields[i].id, this))
            dx->Fail();
    }
}

BOOL CEtaireiaTPFarm::OnInitDialog()
{
    SetAutoMenu(FALSE);
    SetTabText();
    CTabPageDlg::OnInitDialog();
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    return TRUE;
}

BOOL CEtaireiaTPFarm::InitControls()
{
    if (!m_bInitialised || m_bControlsReady)
        return TRUE;
    m_bControlsReady = TRUE;
    CParam param;
    param.SetConnectionPtr(m_pConnection);
    param.OpenFields(CString("ETEREIES"));
    for (int i = 0; i < 13; ++i)
        SetUpFromDictionary(param, this, m_edFields[i], kFarmFields[i].dictionary, kFarmFields[i].label);
    param.CloseFields();
    return TRUE;
}

BOOL CEtaireiaTPFarm::FillFields()
{
    if ((m_nDlgMode & 0x0F) == 0 || !m_bInitialised)
        return FALSE;
    if (!EnsureCardRow(m_pKart, m_nDlgMode))
        return FALSE;
    for (int i = 0; i < 13; ++i) {
        if (m_nDlgMode == TV_MODE_NEW)
            m_edFields[i].SetWindowText(CString());
        else
            m_pKart->LoadTxtEdit(CString(kFarmFields[i].column), m_edFields[i]);
        if (m_nDlgMode == TV_MODE_VIEW || m_nDlgMode == TV_MODE_DELETE)
            m_edFields[i].EnableWindow(FALSE);
    }
    return TRUE;
}

BOOL CEtaireiaTPFarm::UpdateRecord()
{
    // Until the page has been set up its edits have no windows, so there are no texts to save from
    // them.
    if (m_bInitialised) {
        for (int i = 0; i < 13; ++i)
            m_pKart->SaveTxtEdit(CString(kFarmFields[i].column), m_edFields[i]);
        return TRUE;
    }
    _RecordsetPtr rows = m_pKart->m_GenData.GetRecordsetPtr();
    // For an existing company a page that was not set up leaves its columns alone. A row being
    // added gets empty strings in them instead of whatever the table would supply. The card must
    // have added the row before this call, or the edit mode would not show it.
    if (rows && rows->GetEditMode() == adEditAdd) {
        for (const FarmField& f : kFarmFields)
            m_pKart->m_GenData.SetStrField(CString(f.column), CString());
    }
    return TRUE;
}

BOOL CEtaireiaTPFarm::CtrlLostFocus(CWnd* control, BOOL forward)
{
    if (m_bClosing || !control)
        return TRUE;
    // This page checks no values; leaving its last control forward goes straight to the card's OK.
    if (forward && control == GetFirstCtrl(FALSE)) {
        m_pKart->SendMessage(WM_COMMAND, IDOK, 0);
        return FALSE;
    }
    if (!forward && control == GetFirstCtrl(TRUE)) {
        m_pKart->SelectNextTab(TRUE, FALSE);
        return FALSE;
    }
    return TRUE;
}
