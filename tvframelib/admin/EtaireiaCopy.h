// CEtaireiaCopy: copies a company of dbo.ETEREIES (root database) into another company. A new
// target code gets a new database restored from a server backup of the source database and a
// new ETEREIES row copied from the source's; an existing target keeps its row and has its
// database dropped and replaced by the restore.
//
// States (CtrlLostFocus performs each step; one field is enabled at a time):
//   source code → target code → (existing target, replacement accepted) confirmation
//                             → (new target) database → name → fiscal year → confirmation
// OK with the answer Yes starts the worker (DoWork): four phases announced in the status line,
// drop (replacement only), backup, restore, new row. The worker closes the dialog with a sent
// WM_COMMAND IDCANCEL once it has cleared the running flag; Cancel is refused while it runs.
//
// Invariants:
//  1. Values reach SQL as parameters; database names are made of the allowed characters
//     (CheckDBName) and stand in statements as bracketed identifiers.
//  2. The built-in account's password is inserted only into the connection the copy opens and
//     is never stored: the new company's connection string carries none.
//  3. A failed phase skips the later ones and leaves ETEREIES unchanged.
#pragma once

#include "tvframelib/controls/XEdit.h"
#include "tvframelib/controls/XStatic.h"
#include "tvframelib/frame/ADODialog.h"

#include "platform/mfc/Controls.h"

#include <atomic>
#include <map>

namespace tv::admin {

// The database of a connection string: the text after the first "Initial Catalog=" (exact
// case) up to the next ";"; empty when either is missing or nothing stands between them.
CString CopyDatabaseOf(const CString& connectionString);
// `name` made usable as a database name: a leading digit becomes "_" wherever it occurs,
// trailing blanks go, and every blank or character outside "0-9A-Z_" becomes "_".
CString CopyDatabaseName(const CString& name);

} // namespace tv::admin

class CEtaireiaCopy : public CADODialog {
    DECLARE_DYNAMIC(CEtaireiaCopy)

public:
    struct ETE_REC {
        CString EPON;
        CString XRHSH;
        CString CONNSTR;
    };

    explicit CEtaireiaCopy(CWnd* parent = nullptr);
    ~CEtaireiaCopy() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override;
    // The worker's run (on its own thread).
    void DoWork();
    BOOL IsRunning() const { return m_bRunning.load(); }

    CString m_strPresetKodikos;
    BOOL m_bReplace = FALSE;
    CString m_strSourceDB;
    CString m_strTargetDB;
    CString m_strSourceConnection;
    CString m_strError;
    CString m_strServerBackupFolder;
    CString m_strServerDataFolder;
    std::map<QString, ETE_REC> m_mapEtaireies;

    CXEdit m_edApo, m_edSe, m_edDbSe, m_edEponSe, m_edXrhshSe, m_edOkGo;
    CXStatic m_wndInfo1, m_wndInfo2;
    CProgressCtrl m_wndProgress;

protected:
    void OnTimer(UINT_PTR id);
    LRESULT OnCopyProgress(WPARAM step, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    BOOL InitStoEta();
    BOOL InitFields();
    BOOL LoadEtaireies();
    BOOL GetEtaireiaInfo(CString code, int& found, ETE_REC& record);
    BOOL CheckSource(CString& error);
    BOOL CheckTarget(CString& error, bool& answeredNo);
    BOOL CheckDatabase(CString& error);
    void StepFields(int left, BOOL forward);
    void SetDlgItemEnabledDisabled(CWnd* enable, CWnd* disable);
    void EmptyTarget();
    int DoCopyEtaireia(CString& error, UINT& icon);
    BOOL InsertNewEtaireiaRecord(CString& error);
    void Status(const CString& text);
    void InitProgress(int step);
    void RollUpProgress();
    CString CopyMessage(UINT number, const char* defaultText);

    std::atomic<BOOL> m_bRunning{FALSE};
    _ConnectionPtr m_pWorkConnection; // the worker's own connection to the dialog's database
    int m_nProgressStep = 2;
    UINT_PTR m_nTimer = 0;
};
