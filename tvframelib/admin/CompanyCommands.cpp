// The administration commands of the company selection whose dialogs the library holds: tax
// offices, display languages, the message catalogue, backup and restore parameters, the basic
// files, the other parameters, the companies denied to users, password changes and the company
// copy. Each runs modally on the selection's connection (the root database). The users, user
// groups, printers per user and printer control codes are offered by their own subsystems
// through tv::admin::SetCompanyCommand.
#include "tvframelib/admin/CompaniesResource.h"
#include "tvframelib/admin/EtaireiaCopy.h"
#include "tvframelib/admin/Etaireies.h"
#include "tvframelib/backup/BkpPrBackupRestore.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/PrmAlagKodXrh.h"
#include "tvframelib/params/PrmBasArx.h"
#include "tvframelib/params/PrmLoipesParam.h"
#include "tvframelib/params/PrmProXrhBas.h"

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

const bool g_commandsOffered = [] {
    using tv::admin::CompanyCommand;
    auto offer = [](UINT command, CompanyCommand handler) {
        if (!tv::admin::FindCompanyCommand(command))
            tv::admin::SetCompanyCommand(command, std::move(handler));
    };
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
