// Records the session keeps for other subsystems: the chosen company (ETAIREIAREC, one text per
// column of the company table ETEREIES) and one printer definition (PRTSETUP_REC, one member per
// column of PRTSETUP). Both are plain records: default construction leaves texts empty and
// numbers 0, copying copies every member.
#pragma once

#include "platform/mfc/String.h"

// The company record: one text per column of ETEREIES, in the table's order.
struct ETAIREIAREC {
    CString Kodikos; // company code, the key
    CString Epon;
    CString Onoma;
    CString OnPatros;
    CString Epaggelma;
    CString Odos;
    CString Arithmos;
    CString Poli;
    CString TK;
    CString AFM;
    CString ADT;
    CString AFAE;
    CString KPP_DOY;
    CString PER_DOY; // joined from PP_DOY
    CString KatBIB;
    CString Tel;
    CString Fax;
    CString Email;
    CString URL;
    CString ConnStr; // connection string of the company's database
    CString SyntEpon;
    CString SyntEpag;
    CString Xrhsh; // fiscal year
    CString FAR_ARI_MHTR;
    CString FAR_ARI_MHTR_TSAY;
    CString FAR_ARI_MHTR_TSAY2;
    CString FAR_ARI_MHTR_TSAY3;
    CString FAR_ARI_MHTR_TSAY4;
    CString FAR_ARI_MHTR_TSAY5;
    CString FAR_ARI_MHTR_SYN;
    CString FAR_YP_YG;
    CString FAR_CODE_YP_YG;
    CString FAR_YP_YG_NOM;
    CString FAR_CODE_YP_YG_NOM;
    CString FAR_IMS_MHTR;
    CString FAR_IMS_GEO_XOR;
};

// One printer definition: the columns of PRTSETUP in the table's order; the control sequences
// hold the control bytes themselves as characters.
struct PRTSETUP_REC {
    CString KPP_PRN; // printer code, the key
    CString A_A;
    CString ONO_EKT;
    int FWD_L_F = 0;
    int REV_L_F = 0;
    int LARG_M_T = 0;
    int LARG_M_B = 0;
    int SMAL_M_T = 0;
    int SMAL_M_B = 0;
    CString NLQ_ON;
    CString NLQ_OFF;
    CString EMP_ON;
    CString EMP_OFF;
    CString DUB_ON;
    CString DUB_OFF;
    CString ELI_ON;
    CString ELI_OFF;
    CString COM_ON;
    CString COM_OFF;
    CString EXP_ON;
    CString EXP_OFF;
    CString UND_ON;
    CString UND_OFF;
    CString ITA_ON;
    CString ITA_OFF;
    CString LIN18_ON;
    CString LIN18_OFF;
    CString OCRA_ON;
    CString OCRA_OFF;
    CString BAC_LIN;
    CString FWD_LIN;
    CString PAG_LEN;
    CString LIN_SPA;
    CString FOR_FEE;
    CString TOP_MAR;
    CString BOT_MAR;
    CString LEF_MAR;
    CString RIG_MAR;
    CString CLE_MAR;
    CString SETUP;
    CString RESET_FLAG;
    CString RESERVED; // left empty by the loader
};
