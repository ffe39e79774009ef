#include "tvframelib/admin/Etaireies.h"

#include "tvframelib/admin/AdminText.h"
#include "tvframelib/admin/CompaniesResource.h"
#include "tvframelib/admin/EtaireiaKart.h"
#include "tvframelib/admin/RootEkEtaireies.h"
#include "tvframelib/admin/UserLogin.h"
#include "tvframelib/data/ADODatabase.h"
#include "tvframelib/data/SessionServices.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/ParamsQuery.h"
#include "tvframelib/print/TextPrnManager.h"

#include "platform/mfc/MsgBox.h"

#include <cstring>
#include <map>

namespace tv::admin {

namespace {

std::map<UINT, CompanyCommand>& Commands()
{
    static std::map<UINT, CompanyCommand> commands;
    return commands;
}

} // namespace

void SetCompanyCommand(UINT command, CompanyCommand handler)
{
    if (!handler.run) {
        Commands().erase(command);
        return;
    }
    Commands()[command] = std::move(handler);
}

const CompanyCommand* FindCompanyCommand(UINT command)
{
    const auto it = Commands().find(command);
    return it == Commands().end() ? nullptr : &it->second;
}

} // namespace tv::admin

namespace {

constexpr int kTestOpenSeconds = 15;
constexpr UINT kAdminCommands[] = {ID_PRM_USERGROUP, ID_PRM_USERS, ID_PRM_CODE_DOY, ID_PRM_LANG, ID_PRM_PRT_USERS, ID_PRM_PRT_PRINTERS,
                                   ID_PRM_BACKUP, ID_PRM_MSG, ID_PRM_BASIKA_ARXEIA, ID_PRM_LOIPES, ID_PRM_ALAG_KOD_XRH, ID_PRM_PRO_XRH_BAS};

} // namespace

IMPLEMENT_DYNAMIC(CEtaireies, CADODialog)

BEGIN_MESSAGE_MAP(CEtaireies, CADODialog)
    ON_MESSAGE(WM_ADOLIST_CELLTEXT, OnLoadValues)
END_MESSAGE_MAP()

CEtaireies::CEtaireies(CWnd* parent) : CADODialog(IDD_ETAIREIES, parent) {}

CEtaireies::~CEtaireies() = default;

void CEtaireies::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    if (!m_List.GetSafeHwnd() && !m_List.SubclassDlgItem(IDC_ETAIREIES_LIST, this))
        dx->Fail();
}

BOOL CEtaireies::DeniedCodes(CString& codes)
{
    codes.Empty();
    const CString sql("SELECT KODIKOS FROM dbo.USER_DB_DENY WHERE USERNAME = ?");
    CGenData denied;
    if (!tv::params::OpenBound(denied, m_pConnection, sql, {_variant_t(m_strUserName)}))
        return FALSE;   // the data object has shown the error
    try {
        for (; !denied.IsRecSetEmpty() && !denied.ADOIsEOF(); denied.ADOMoveNext()) {
            if (!codes.IsEmpty())
                codes += CString(", ");
            codes += tv::admin::SqlQuoted(denied.GetStrField(CString("KODIKOS")));
        }
    } catch (const _com_error& e) {
        denied.ADOError(sql, CString("DeniedCodes"), &e);
        denied.ADOCloseRecordset();
        codes.Empty();
        return FALSE;
    }
    denied.ADOCloseRecordset();
    if (codes.IsEmpty())
        codes = CString("'0'");
    return TRUE;
}

CString CEtaireies::ListStatement()
{
    if (!m_strDefCodeEtairias.IsEmpty())
        return CString("SELECT * FROM dbo.ETEREIES WHERE Kodikos = ") + tv::admin::SqlQuoted(m_strDefCodeEtairias);
    CString codes;
    if (!DeniedCodes(codes))
        return CString("SELECT * FROM dbo.ETEREIES WHERE 1 = 0");   // unknown denials list no company
    return CString("SELECT * FROM dbo.ETEREIES WHERE Kodikos NOT IN (") + codes + CString(")");
}

BOOL CEtaireies::OnInitDialog()
{
    m_nEntityCode = 32;
    CADODialog::OnInitDialog();
    SetAutoMenu(FALSE);
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    if (CreateToolBar(IDR_ETAIREIES_TOOLBAR) && GetToolBar())
        GetToolBar()->SetUpFind(&m_List, TRUE);
    CreateAccelerators(IDR_TV_ACCEL_LIST);
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(CString("ETEREIES"));

    m_List.OnInit(1, 0, 1);
    m_List.m_pConnection = m_pConnection;
    m_List.m_GenData.SetConnectionPtr(m_pConnection);
    m_List.SetBufferMode(TRUE);
    CParam param;
    param.SetConnectionPtr(m_pConnection);
    const CString statement = ListStatement();
    param.InitGrid(&m_List, CString("ETEREIES"), statement, CString("'Kodikos','Epon','Xrhsh','Odos'"), TRUE);
    AddMissingColumns();
    m_List.SetDefTable(CString("Etereies"));
    m_List.SetDefSQL(statement);
    m_List.DrawCols(0);
    m_List.LoadItems();

    if (m_List.GetItemCount() == 1 && !m_bAlwaysShow) {
        m_List.SetFocusedItem(0, TRUE, TRUE);
        OnOK();
        if (!::IsWindow(m_hWnd) || m_bChosen)
            return TRUE;
    }
    SetWindowText(tv::admin::GeneralMessage(81, "Επιλογή εταιρείας ή οικονομικής Χρήσης"));
    if (m_strUserName.CompareNoCase(CString("ADMIN")) != 0)
        EnableCommand(ID_PRM_BASIKA_ARXEIA, FALSE);
    CreateStatusBar(2);
    RepositionsCtrls();
    SetResizable(&m_List);
    return TRUE;
}

void CEtaireies::AddMissingColumns()
{
    // A dictionary without these fields still gives the list its four columns.
    const struct {
        const char* field;
        const char* title;
        int width;
    } columns[] = {{"Kodikos", "Κωδικός", 70}, {"Epon", "Επωνυμία", 220}, {"Xrhsh", "Χρήση", 60}, {"Odos", "Διεύθυνση", 220}};
    for (const auto& c : columns) {
        bool present = false;
        for (int i = 0; i < m_List.m_Columns.GetCount(); ++i)
            present = present || m_List.m_Columns.GetColField(i).CompareNoCase(CString(c.field)) == 0;
        if (!present)
            m_List.m_Columns.AddColumn(CString(c.title), CString(c.field), c.width, 0, 0, CString(), 200, 0, CString(), 0, CString(),
                                       std::strcmp(c.field, "Kodikos") == 0 ? 1 : 0, CString(), CString());
    }
}

LRESULT CEtaireies::OnLoadValues(WPARAM wParam, LPARAM lParam)
{
    const auto* field = reinterpret_cast<const CString*>(wParam);
    auto* item = reinterpret_cast<LVITEM*>(lParam);
    if (!field || !item || field->CompareNoCase(CString("Odos")) != 0 || !item->pszText || item->cchTextMax <= 0)
        return 0;
    CGenData& rows = m_List.m_GenData;
    const CString street = tv::admin::TrimmedRight(rows.GetStrField(CString("Odos")));
    const CString number = tv::admin::TrimmedRight(rows.GetStrField(CString("Arithmos")));
    const CString city = tv::admin::TrimmedRight(rows.GetStrField(CString("Poli")));
    QString text = city.IsEmpty() ? QStringLiteral("%1 %2").arg(street.qt(), number.qt()) : QStringLiteral("%1 %2, %3").arg(street.qt(), number.qt(), city.qt());
    text.truncate(item->cchTextMax - 1);
    std::copy(text.utf16(), text.utf16() + text.size(), reinterpret_cast<ushort*>(item->pszText));
    item->pszText[text.size()] = 0;
    return 1;
}

CString CEtaireies::FocusedCode()
{
    const int row = m_List.GetFocusedItem();
    if (row < 0)
        return CString();
    return tv::admin::TrimmedRight(m_List.GetItemText(row, 0));
}

BOOL CEtaireies::ReadCompany(const CString& code)
{
    CGenData data;
    data.SetConnectionPtr(m_pConnection);
    if (!tv::params::OpenBound(data, m_pConnection,
                               CString("SELECT E.*, D.PER_DOY FROM dbo.ETEREIES E LEFT JOIN dbo.PP_DOY D ON D.KPP_DOY = E.KPP_DOY WHERE E.Kodikos = ?"),
                               {_variant_t(code)}))
        return FALSE;
    if (!data.IsRecSetEmpty() && !data.ADOIsEOF()) {
        ETAIREIAREC& r = m_recEtaireia;
        const struct {
            CString* field;
            const char* column;
        } columns[] = {{&r.Kodikos, "Kodikos"}, {&r.Epon, "Epon"}, {&r.Onoma, "Onoma"}, {&r.OnPatros, "OnPatros"}, {&r.Epaggelma, "Epaggelma"},
                       {&r.Odos, "Odos"}, {&r.Arithmos, "Arithmos"}, {&r.Poli, "Poli"}, {&r.TK, "TK"}, {&r.AFM, "AFM"}, {&r.ADT, "ADT"},
                       {&r.AFAE, "AFAE"}, {&r.KPP_DOY, "KPP_DOY"}, {&r.PER_DOY, "PER_DOY"}, {&r.KatBIB, "KatBIB"}, {&r.Tel, "Tel"},
                       {&r.Fax, "Fax"}, {&r.Email, "Email"}, {&r.URL, "URL"}, {&r.ConnStr, "ConnStr"}, {&r.SyntEpon, "SyntEpon"},
                       {&r.SyntEpag, "SyntEpag"}, {&r.Xrhsh, "Xrhsh"}, {&r.FAR_ARI_MHTR, "FAR_ARI_MHTR"},
                       {&r.FAR_ARI_MHTR_TSAY, "FAR_ARI_MHTR_TSAY"}, {&r.FAR_ARI_MHTR_TSAY2, "FAR_ARI_MHTR_TSAY2"},
                       {&r.FAR_ARI_MHTR_TSAY3, "FAR_ARI_MHTR_TSAY3"}, {&r.FAR_ARI_MHTR_TSAY4, "FAR_ARI_MHTR_TSAY4"},
                       {&r.FAR_ARI_MHTR_TSAY5, "FAR_ARI_MHTR_TSAY5"}, {&r.FAR_ARI_MHTR_SYN, "FAR_ARI_MHTR_SYN"}, {&r.FAR_YP_YG, "FAR_YP_YG"},
                       {&r.FAR_CODE_YP_YG, "FAR_CODE_YP_YG"}, {&r.FAR_YP_YG_NOM, "FAR_YP_YG_NOM"},
                       {&r.FAR_CODE_YP_YG_NOM, "FAR_CODE_YP_YG_NOM"}, {&r.FAR_IMS_MHTR, "FAR_IMS_MHTR"}, {&r.FAR_IMS_GEO_XOR, "FAR_IMS_GEO_XOR"}};
        for (const auto& c : columns)
            *c.field = data.GetStrField(CString(c.column));
    }
    data.ADOCloseRecordset();
    return TRUE;
}

BOOL CEtaireies::TestOpen(const CString& connectionString)
{
    _ConnectionPtr test;
    try {
        test.CreateInstance();
        test->PutConnectionTimeout(kTestOpenSeconds);
        test->PutCommandTimeout(kTestOpenSeconds);
        test->Open(_bstr_t(connectionString), _bstr_t(""), _bstr_t(""), adOptionUnspecified);
        test->Close();
        return TRUE;
    } catch (const _com_error&) {
        try {
            if (test && test->GetState() == adStateOpen)
                test->Close();
        } catch (const _com_error&) {
            // the test connection is dropped either way
        }
        return FALSE;
    }
}

void CEtaireies::OnOK()
{
    m_strConnection.Empty();
    const CString code = FocusedCode();
    m_recEtaireia.ConnStr.Empty();
    ReadCompany(code);
    CGenData parts;
    if (parts.GetUserID(m_recEtaireia.ConnStr).CompareNoCase(CString("TARVO")) == 0)
        m_recEtaireia.ConnStr = tv::session::WithBuiltInAccountPassword(m_recEtaireia.ConnStr);
    m_strConnection = m_recEtaireia.ConnStr;
    m_strConnection.TrimLeft();
    if (m_strConnection.IsEmpty()) {
        AfxMessageBox(m_GenData.GetMessageStr(43, CString("Δεν βρέθηκε η βάση")).strPrompt, MB_OK);
        return;
    }
    if (!TestOpen(m_strConnection)) {
        AfxMessageBox(m_GenData.GetMessageStr(43, CString("Δεν Βρεθηκε η Βαση")).strPrompt, MB_OK);
        return;
    }
    m_bChosen = TRUE;
    CADODialog::OnOK();
}

void CEtaireies::OnCancel()
{
    MessageBeep(MB_ICONQUESTION);
    if (AfxMessageBox(m_GenData.GetMessageStr(83, CString()).strPrompt, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    UserLogout();
    try {
        if (m_pConnection && m_pConnection->GetState() == adStateOpen)
            m_pConnection->Close();
    } catch (const _com_error&) {
        // leaving goes on
    }
    CADODialog::OnCancel();
}

BOOL CEtaireies::UpdateUsersLogin(CString rootConnection)
{
    CADODatabase own;
    own.SetConnectionString(rootConnection);
    own.SetConnectionTimeout(CTVSession::m_nConnectionTimeOut);
    if (!own.Open(CString(), CString(), CString()))
        return FALSE;
    CGenData data;
    data.SetConnectionPtr(own.GetActiveConnection());
    CGenData names;
    tv::admin::UserLoginParams params = tv::admin::SessionUserLoginParams(tv::admin::kUserCompanyChosen);
    params.databaseName = names.GetDatabaseName(m_recEtaireia.ConnStr).Left(20);
    if (tv::admin::CallUserLogin(data, params, TRUE)) {
        if (tv::admin::ReadUserLoginRow(data, m_strSPID, m_stLoginTime))
            CTVSession::m_stLoginTime = m_stLoginTime;
        data.ADOCloseRecordset();
    }
    own.Close();
    return TRUE;
}

BOOL CEtaireies::UserLogout()
{
    CGenData data;
    data.SetConnectionPtr(m_pConnection);
    data.m_nCommandTimeOut = CTVSession::m_nCommandTimeOut;
    const tv::admin::UserLoginParams params = tv::admin::SessionUserLoginParams(tv::admin::kUserLogout);
    return tv::admin::CallUserLogin(data, params, FALSE);
}

void CEtaireies::ExecuteMode(DWORD mode)
{
    if (mode != 1 && m_List.GetItemCount() <= 0)
        return;
    const CString code = mode == 1 ? CString() : FocusedCode();
    if (!RunCompanyCard(mode, code))
        return;
    if (mode == 1 || mode == 2)
        m_List.LoadItems();
}

BOOL CEtaireies::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (IsCommandDisabled(id))
        return TRUE; // denied to the user's group (or ADMIN's alone), also through keys and toolbar
    switch (id) {
    case ID_TARVO_NEW_RC:
        ExecuteMode(1);
        return TRUE;
    case ID_TARVO_OPEN_RC:
        ExecuteMode(4);
        return TRUE;
    case ID_TARVO_DELETE_RC:
        ExecuteMode(2);
        return TRUE;
    case ID_TARVO_VIEW_RC:
        ExecuteMode(8);
        return TRUE;
    case ID_TARVO_REFRESH_RC:
        m_List.Refresh();
        return TRUE;
    case ID_TARVO_FILTER_RC:
        m_List.SetFilter();
        return TRUE;
    case ID_TARVO_FIND_RC:
        if (GetToolBar())
            GetToolBar()->SelectFindEdit();
        return TRUE;
    case ID_ETE_COPY:
        OnEtaireiaCopy();
        return TRUE;
    case ID_ETE_ABOUT:
        OnAppAbout();
        return TRUE;
    case ID_TARVO_PRINT_RC:
    case ID_ETE_FILE_PRINT:
    case ID_ETE_FILE_PRINT_PREVIEW:
        OnFilePrint();
        return TRUE;
    default:
        break;
    }
    for (const UINT command : kAdminCommands) {
        if (command != id)
            continue;
        if (const tv::admin::CompanyCommand* handler = tv::admin::FindCompanyCommand(id)) {
            handler->run(*this);
            if (handler->reopen)
                CTVSession::ReOpenMenu();
        }
        return TRUE;
    }
    return CADODialog::OnCommand(wParam, lParam);
}

void CEtaireies::OnEtaireiaCopy()
{
    if (m_List.GetItemCount() <= 0 || m_List.GetFocusedItem() < 0)
        return;
    if (const tv::admin::CompanyCommand* handler = tv::admin::FindCompanyCommand(ID_ETE_COPY))
        handler->run(*this);
    m_List.Refresh();
}

CString CEtaireies::PrintStatement()
{
    const CString order = m_List.GetOrderString(m_List.GetOrderFields());
    if (order.IsEmpty())
        return m_List.m_strDefSQL;
    return m_List.m_strDefSQL + CString(" ORDER BY ") + order;
}

void CEtaireies::OnFilePrint()
{
    CRootEkEtaireies report;
    report.m_pConnection = m_pConnection;
    report.m_bWriteEmptyPage = FALSE;
    report.m_strSQL = PrintStatement();
    CTVSession::m_TextPrnManager.PrintOut(&report, 5000, TRUE, nullptr, TRUE, ID_PRINTOUT_PREVIEW, FALSE, FALSE, CString(), CString());
}

void CEtaireies::OnAppAbout()
{
    CAdminAboutDlg about;
    about.m_pConnection = m_pConnection;
    about.DoModal();
    CTVSession::ReOpenMenu();
}

IMPLEMENT_DYNAMIC(CAdminAboutDlg, CADODialog)

CAdminAboutDlg::CAdminAboutDlg(CWnd* parent) : CADODialog(IDD_ADMIN_ABOUT, parent)
{
    SetAutoMenu(FALSE);
}

BOOL CAdminAboutDlg::OnInitDialog()
{
    CADODialog::OnInitDialog();
    if (CWnd* folder = GetDlgItem(IDC_ABOUT_FOLDER))
        folder->SetWindowText(CTVSession::m_strAppPath);
    return TRUE;
}

namespace {

// The company selection the session's start-up runs.
class SessionCompanyDialog : public tv::session::ICompanyDialog {
public:
    void SetAccelID(UINT id) override { m_dialog.SetAccelID(id); }
    INT_PTR DoModal(_ConnectionPtr rootConnection, const CString& userName, const CString& defaultCompany) override
    {
        m_dialog.m_pConnection = rootConnection;
        m_dialog.m_strUserName = userName;
        m_dialog.m_strDefCodeEtairias = defaultCompany;
        return m_dialog.DoModal();
    }
    CString GetConnectionString() const override { return m_dialog.m_strConnection; }
    ETAIREIAREC GetCompany() const override { return m_dialog.m_recEtaireia; }
    void SetConnection(_ConnectionPtr connection) override { m_dialog.m_pConnection = connection; }
    BOOL UpdateUsersLogin(const CString& rootConnectionString) override { return m_dialog.UpdateUsersLogin(rootConnectionString); }

private:
    CEtaireies m_dialog;
};

const bool g_companyOffered = [] {
    auto& services = tv::session::Services();
    if (!services.companyDialog)
        services.companyDialog = [] { return std::make_unique<SessionCompanyDialog>(); };
    return true;
}();

} // namespace

BOOL CEtaireies::RunCompanyCard(DWORD mode, const CString& code)
{
    CEtaireiaKart card;
    CEtaireiaTPGen wanted; // marks that the general page is wanted; the card makes its own
    card.m_nDlgMode = static_cast<int>(mode);
    card.m_strKodikos = code;
    card.m_pConnection = m_pConnection;
    card.m_pDlgGen = &wanted;
    card.m_bShowFarm = TRUE;
    card.DoModal();
    return TRUE;
}
