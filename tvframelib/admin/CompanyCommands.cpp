// The administration commands of the company selection: user groups, users, printers per user,
// printer control codes, tax offices, display languages, the message catalogue, backup and
// restore parameters, the basic files, the other parameters, the companies denied to users,
// password changes and the company copy. Each runs modally on the selection's connection (the
// root database). An application may put a handler of its own in place of any of them through
// tv::admin::SetCompanyCommand before the first selection is shown.
#include "tvframelib/admin/CompaniesResource.h"
#include "tvframelib/admin/EtaireiaCopy.h"
#include "tvframelib/admin/Etaireies.h"
#include "tvframelib/admin/UsersGroup.h"
#include "tvframelib/admin/UsersManager.h"
#include "tvframelib/admin/UsersPrt.h"
#include "tvframelib/backup/BkpPrBackupRestore.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/PrmAlagKodXrh.h"
#include "tvframelib/params/PrmBasArx.h"
#include "tvframelib/params/PrmLoipesParam.h"
#include "tvframelib/params/PrmProXrhBas.h"
#include "tvframelib/print/DlgEktipotes.h"

namespace {

// A dictionary table of the root database maintained in its own lookup dialog: OK keeps the
// dialog open, the selection's accelerators apply.
void RunTableDialog(CEtaireies& selection, const char* table, int entityCode, BOOL paged)
{
    CParam param;
    param.m_Dlg.SetAccelID(IDR_TV_ACCEL_LIST);
    param.m_Dlg.m_bCloseOnOK = FALSE;
    if (entityCode != 0)
        param.m_Dlg.m_nEntityCode = entityCode;
    if (paged)
        param.m_Dlg.m_Grid.SetBufferMode(TRUE);
    param.SetConnectionPtr(selection.m_pConnection);
    param.ExecDlg(CString(table), selection.m_pConnection);
}

template <typename Dialog>
void RunDialog(CEtaireies& selection)
{
    Dialog dialog;
    dialog.m_pConnection = selection.m_pConnection;
    dialog.DoModal();
}

// The users and groups dialogs take the record toolbar and the selection's accelerators.
template <typename Dialog>
void RunUsersDialog(CEtaireies& selection, const std::function<void(Dialog&)>& prepare = {})
{
    Dialog dialog;
    dialog.m_pConnection = selection.m_pConnection;
    dialog.SetToolBarID(IDR_TVDEFTOOLBAR_RC);
    dialog.SetAccelID(selection.AccelID());
    if (prepare)
        prepare(dialog);
    dialog.DoModal();
}

const bool g_commandsOffered = [] {
    using tv::admin::CompanyCommand;
    auto offer = [](UINT command, CompanyCommand handler) {
        if (!tv::admin::FindCompanyCommand(command))
            tv::admin::SetCompanyCommand(command, std::move(handler));
    };
    // The groups are maintained here without their rights tree.
    offer(ID_PRM_USERGROUP, {[](CEtaireies& s) { RunUsersDialog<CUsersGroup>(s, [](CUsersGroup& g) { g.m_bShowRights = FALSE; }); }, true});
    offer(ID_PRM_USERS, {[](CEtaireies& s) { RunUsersDialog<CUsersManager>(s); }, true});
    offer(ID_PRM_PRT_USERS, {[](CEtaireies& s) { RunDialog<CUsers>(s); }, true});
    offer(ID_PRM_PRT_PRINTERS, {[](CEtaireies& s) { RunDialog<CDlgEktipotes>(s); }, true});
    offer(ID_PRM_CODE_DOY, {[](CEtaireies& s) { RunTableDialog(s, "PP_DOY", 33, FALSE); }, true});
    offer(ID_PRM_LANG, {[](CEtaireies& s) { RunTableDialog(s, "LANGUAGES", 33, FALSE); }, true});
    offer(ID_PRM_MSG, {[](CEtaireies& s) { RunTableDialog(s, "ZMESSAGES_APP", 0, TRUE); }, true});
    offer(ID_PRM_BACKUP, {[](CEtaireies& s) { RunDialog<CBkpPrBackupRestore>(s); }, false});
    offer(ID_PRM_BASIKA_ARXEIA, {[](CEtaireies& s) {
                                     CPrmBasArx files;
                                     files.m_pConnection = s.m_pConnection;
                                     files.InitCall();
                                     files.DoModal();
                                 },
                                 false});
    offer(ID_PRM_LOIPES, {[](CEtaireies& s) { RunDialog<CPrmLoipesParam>(s); }, false});
    offer(ID_PRM_PRO_XRH_BAS, {[](CEtaireies& s) { RunDialog<CPrmProXrhBas>(s); }, false});
    offer(ID_PRM_ALAG_KOD_XRH, {[](CEtaireies& s) { RunDialog<CPrmAlagKodXrh>(s); }, true});
    offer(ID_ETE_COPY, {[](CEtaireies& s) {
                            CEtaireiaCopy copy;
                            copy.m_pConnection = s.m_pConnection;
                            copy.m_strPresetKodikos = s.FocusedCode();
                            copy.DoModal();
                        },
                        false});
    return true;
}();

} // namespace
