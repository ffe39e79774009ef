// The built-in subsystem catalogue: title, picture, program number and table prefix of the
// subsystem that each menu command opens. Titles keep their trailing blanks (the menus align
// them with them).
#include "tvframelib/data/TVSession.h"

namespace {

struct CatalogueRow {
    unsigned long commandID;
    UINT resourceID;
    const char* title;
    const char* picture;
    int program;
    const char* prefix;
};

// Rows that differ by application type are completed in GetSubSystemInfoFromCmdID.
constexpr CatalogueRow kCatalogue[] = {
    {339, 5030, "Πελάτες", "PE.jpg", 7, "PE_"},
    {341, 5032, "Προμηθευτές", "PR.jpg", 15, "PE_"},
    {343, 5035, "Αξιόγραφα", "AX.jpg", 10, ""},
    {344, 5036, "Ταμείο", "TA.jpg", 11, ""},
    {419, 5034, "Αποθήκη", "AP.jpg", 9, ""},
    {421, 5037, "Παραστατικά Διακίνησης - Παραγγελίες", "DP.jpg", 12, ""},
    {423, 5038, "Παραγωγή", "PA.jpg", 13, ""},
    {425, 5039, "Κοστολόγηση", "KO.jpg", 14, ""},
    {427, 5033, "Μητρώο Παγίων", "PG.jpg", 2, "GL_"},
    {430, 5075, "Στατιστική Επεξεργασία", "", 20, ""},
    {432, 5211, "Διαχείριση Λιανικών Πωλήσεων (POS)", "PH.jpg", 31, "PS_"},
    {664, 5022, "Γενική Λογιστική", "GL.jpg", 2, "GL_"},
    {665, 5025, "Αναλυτική Λογιστική", "AL.jpg", 3, "AL_"},
    {667, 5020, "Εσόδων - Εξόδων", "EE.jpg", 1, ""},
    {668, 5021, "Μισθοδοσία Προσωπικού", "MI.jpg", 6, ""},
    {669, 5221, "Μισθοδοσία Δημοσίου", "MI.jpg", 35, ""},
    {33005, 5053, "Εισπράξεις - Πληρωμές", "EP.jpg", 16, ""},
    {33009, 5128, "Χρονοπαρουσία", "AP.jpg", 23, ""},
    {33036, 5054, "Ποιοτικός Έλεγχος", "PO.jpg", 17, ""},
    {33173, 5055, "Πρωτόκολλο Εγγράφων", "RG.jpg", 18, ""},
    {33590, 5074, "Διαχείριση ΔΕΥΑ", "", 19, ""},
    {33719, 5078, "Παρακολούθηση Τ5", "", 21, ""},
    {33748, 5089, "Αποθήκη     ", "AP.jpg", 9, ""},
    {33753, 5082, "Παραστατικά Εισπράξεων - Πληρωμών     ", "EP.jpg", 16, ""},
    {33754, 5083, "Αξιόγραφα     ", "AX.jpg", 10, ""},
    {33755, 5084, "Ταμείο     ", "TA.jpg", 11, ""},
    {33757, 5086, "Προμηθευτές     ", "PR.jpg", 15, "PE_"},
    {33758, 5087, "Ασφαλιστικά Ταμεία     ", "PE.jpg", 7, "PE_"},
    {33759, 5088, "Λοιποί Συνεργάτες     ", "PR.jpg", 15, "PE_"},
    {33760, 5117, "Παραγωγή     ", "PA.jpg", 13, ""},
    {33762, 5091, "Κοστολόγηση     ", "KO.jpg", 14, ""},
    {33764, 5092, "Έσοδα - Έξοδα     ", "EE.jpg", 1, ""},
    {33765, 5118, "Γενική Λογιστική   ", "GL.jpg", 2, "GL_"},
    {33766, 5120, "Αναλυτική Λογιστική     ", "ΑL.jpg", 3, "AL_"},
    {33768, 5129, "Μισθοδοσία Προσωπικού     ", "MI.jpg", 6, ""},
    {33770, 5081, "Παραγγελίες Αγορών και Πωλήσεων     ", "DP.jpg", 12, ""},
    {33837, 5093, "Στατιστική Επεξεργασία     ", "DP.jpg", 20, ""},
    {33838, 5080, "Πωλήσεις - Αγορές     ", "DP.jpg", 12, ""},
    {33839, 5094, "Καταστάσεις Ασφαλιστικών Ταμείων     ", "PE.jpg", 7, "PE_"},
    {33872, 5109, "Υδρολήπτες - Έκδοση - Είσπραξη Λογ/σμών   ", "", 19, ""},
    {33873, 5097, "Παραστατικά Εισπράξεων - Πληρωμών   ", "EP.jpg", 16, ""},
    {33874, 5098, "Αξιόγραφα - Εγγυητικές   ", "AX.jpg", 10, ""},
    {33875, 5036, "Ταμειακή Διαχείριση   ", "TA.jpg", 11, ""},
    {33876, 5112, "Παραστατικά Πωλήσεων και Αγορών   ", "DP.jpg", 12, ""},
    {33877, 5096, "Παραγγελίες Αγορών και Πωλήσεων   ", "DP.jpg", 12, ""},
    {33878, 5100, "Πελάτες   ", "PE.jpg", 7, "PE_"},
    {33879, 5101, "Προμηθευτές   ", "PR.jpg", 15, "PE_"},
    {33880, 5102, "Λοιποί Συνεργάτες   ", "PR.jpg", 15, "PE_"},
    {33881, 5103, "Αποθήκη   ", "AP.jpg", 9, ""},
    {33882, 5104, "Γενική Λογιστική   ", "GL.jpg", 2, "GL_"},
    {33883, 5105, "Αναλυτική Λογιστική   ", "AL.jpg", 3, "AL_"},
    {33884, 5106, "Μητρώο Παγίων   ", "PG.jpg", 2, "GL_"},
    {33885, 5107, "Μισθοδοσία Προσωπικού   ", "MI.jpg", 6, ""},
    {33888, 5111, "Πρωτόκολλο Εγγράφων   ", "RG.jpg", 18, ""},
    {33889, 5110, "Στατιστική Επεξργασία   ", "DP.jpg", 20, ""},
    {33895, 5113, "Πελάτες - Ασφαλιστικά Ταμεία     ", "PE.jpg", 7, "PE_"},
    {33956, 5114, "Λοιποί Συνεργάτες", "PR.jpg", 15, "PE_"},
    {33987, 5115, "Κοστολόγηση", "KO.jpg", 14, ""},
    {33988, 5116, "Παραγωγή", "PA.jpg", 13, ""},
    {34004, 5119, "Μητρώο Παγίων     ", "PG.jpg", 2, "GL_"},
    {34035, 5125, "Προϋπολογισμός", "", 22, ""},
    {34712, 5132, "Αποθήκη     ", "AP.jpg", 9, ""},
    {34716, 5136, "Παραστατικά Εισπράξεων - Πληρωμών     ", "EP.jpg", 16, ""},
    {34717, 5133, "Αξιόγραφα     ", "AX.jpg", 10, ""},
    {34718, 5149, "Ταμείο     ", "TA.jpg", 11, ""},
    {34719, 5145, "Προμηθευτές     ", "PR.jpg", 15, "PE_"},
    {34720, 5141, "Ασφαλιστικά Ταμεία     ", "PE.jpg", 7, "PE_"},
    {34721, 5143, "Λοιποί Συνεργάτες     ", "PR.jpg", 15, "PE_"},
    {34722, 5140, "Παραγωγή     ", "PA.jpg", 13, ""},
    {34724, 5138, "Κοστολόγηση     ", "KO.jpg", 14, ""},
    {34726, 5135, "Έσοδα - Έξοδα     ", "EE.jpg", 1, ""},
    {34727, 5137, "Γενική Λογιστική   ", "GL.jpg", 2, "GL_"},
    {34728, 5131, "Αναλυτική Λογιστική     ", "ΑL.jpg", 3, "AL_"},
    {34730, 5139, "Μισθοδοσία Προσωπικού     ", "MI.jpg", 6, ""},
    {34731, 5147, "Παραγγελίες Αγορών και Πωλήσεων     ", "DP.jpg", 12, ""},
    {34732, 5148, "Στατιστική Επεξργασία     ", "DP.jpg", 20, ""},
    {34733, 5134, "Πωλήσεις - Αγορές     ", "DP.jpg", 12, ""},
    {34734, 5142, "Καταστάσεις Ασφαλιστικών Ταμείων     ", "PE.jpg", 7, "PE_"},
    {34735, 5144, "Πελάτες - Ασφαλιστικά Ταμεία     ", "PE.jpg", 7, "PE_"},
    {34736, 5146, "Μητρώο Παγίων     ", "PG.jpg", 2, "GL_"},
    {34945, 5170, "Επισκευές Εντολών", "SR.jpg", 25, "SR_"},
    {34946, 5171, "Ακίνητα", "AK.jpg", 26, "AK_"},
    {34947, 5179, "Ενταλματο-Γραμμάτια", "RG.jpg", 27, "EG_"},
    {34948, 5215, "Διαχείριση Εργαστηρίων (LIS)", "BI.jpg", 28, "BI_"},
    {34949, 5182, "Φαρμακαποθήκες", "PH.jpg", 29, "PH_"},
    {34950, 5210, "Συντήρηση", "AP.jpg", 30, "SU_"},
    {35411, 5220, "Διαχείριση Service", "SM.jpg", 32, "SM_"},
    {35489, 5224, "CRM", "CR.jpg", 33, "CR_"},
    {35550, 5225, "Κάρτες Καταναλωτών", "CC.jpg", 34, "CC_"},
};

constexpr unsigned long kOtherPartnersCommand = 33759;
constexpr unsigned long kStatisticsCommand = 33837;
constexpr unsigned long kLaboratoriesCommand = 34948;
constexpr int kLoyaltyCardsAppType = 4;
constexpr int kLaboratoriesAppType = 80;
constexpr UINT kLaboratoriesResourceForType80 = 5180;

} // namespace

SUBSYSTEM_REC CTVSession::SetSubSystemRec(UINT resourceID, CString title, CString picture, int program, CString prefix)
{
    return SUBSYSTEM_REC{.nResourceID = resourceID, .strTitle = title, .strPicture = picture, .nActiveProg = program, .strPrefix = prefix};
}

SUBSYSTEM_REC CTVSession::GetSubSystemInfoFromCmdID(unsigned long commandID)
{
    for (const CatalogueRow& row : kCatalogue) {
        if (row.commandID != commandID)
            continue;
        CString title(row.title);
        UINT resourceID = row.resourceID;
        if (commandID == kOtherPartnersCommand && m_nAppType == kLoyaltyCardsAppType)
            title = CString("Διαχείριση Καταναλωτικών Καρτών     ");
        else if (commandID == kStatisticsCommand && m_nAppType == kLoyaltyCardsAppType)
            title = CString("Στατιστική Επεξεργασία(MIS/EIS)     ");
        else if (commandID == kLaboratoriesCommand && m_nAppType == kLaboratoriesAppType)
            resourceID = kLaboratoriesResourceForType80;
        return SetSubSystemRec(resourceID, title, CString(row.picture), row.program, CString(row.prefix));
    }
    return SUBSYSTEM_REC();
}
