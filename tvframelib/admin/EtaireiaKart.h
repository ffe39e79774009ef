// CEtaireiaKart: the company card, a tabbed record dialog over one row of dbo.ETEREIES (root
// database), with the general-data page (CEtaireiaTPGen) and, for the pharmacy application
// type or the users ADMIN and SUPER, the pharmacy-data page (CEtaireiaTPFarm).
//
//  1. The card owns the row: its data object holds the open recordset; the pages only move their
//     fields in and out of it (SaveTxtEdit / LoadTxtEdit turn line breaks into backslash-"n" and
//     back). The company code of an existing company is never rewritten.
//  2. A new company is saved only with a code; a company is deleted only after three Yes answers,
//     through TV_Del_Etereia, whose TV_ERR decides (anything but "0" keeps the card open).
//  3. The code enters the card's query as a literal with every quote doubled; TV_Del_Etereia
//     takes its values as parameters.
#pragma once

#include "tvframelib/params/InitValidate.h"
#include "tvframelib/controls/XCBPreset.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/cards/TabDlg.h"
#include "tvframelib/params/GetPrmCtrl.h"

class CEtaireiaKart;

// The general-data page.
class CEtaireiaTPGen : public CTabPageDlg {
    DECLARE_DYNAMIC(CEtaireiaTPGen)

public:
    explicit CEtaireiaTPGen(CWnd* parent = nullptr);
    CEtaireiaTPGen(UINT templateId, CWnd* parent);
    ~CEtaireiaTPGen() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override;
    BOOL InitControls() override;
    BOOL FillFields() override;
    BOOL UpdateRecord() override;
    void SetTabText();
    // The code must be given and, when changed, not be used by another company.
    BOOL CheckKodikos();
    // A failed tax-number check asks whether to go on (Yes keeps the value).
    BOOL CheckAFM();

    CString m_strTabText;
    CString m_strKodikos;
    CString m_strLoadedKodikos;
    CEtaireiaKart* m_pKart = nullptr;

    CXEdit m_edKodikos, m_edXrhsh, m_edEpon, m_edOnoma, m_edOnPatros, m_edEpaggelma, m_edOdos, m_edArithmos, m_edTK, m_edPoli,
        m_edSyntEpon, m_edSyntEpag, m_edAFM, m_edAFAE, m_edADT, m_edTel, m_edFax, m_edConnStr, m_edEmail, m_edURL;
    CGetPrmCtrl m_edDoy;
    CXCBPreset m_cbKatBib;

protected:
    void OnBtnConnection();
    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bControlsReady = FALSE;
};

// The pharmacy-data page.
class CEtaireiaTPFarm : public CTabPageDlg {
    DECLARE_DYNAMIC(CEtaireiaTPFarm)

public:
    explicit CEtaireiaTPFarm(CWnd* parent = nullptr);
    CEtaireiaTPFarm(UINT templateId, CWnd* parent);
    ~CEtaireiaTPFarm() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override;
    BOOL InitControls() override;
    BOOL FillFields() override;
    BOOL UpdateRecord() override;
    void SetTabText();

    CString m_strTabText;
    CString m_strKodikos;
    CEtaireiaKart* m_pKart = nullptr;
    CXEdit m_edFields[13];

private:
    BOOL m_bControlsReady = FALSE;
};

class CEtaireiaKart : public CTabDlg {
    DECLARE_DYNAMIC(CEtaireiaKart)

public:
    explicit CEtaireiaKart(CWnd* parent = nullptr);
    ~CEtaireiaKart() override;

    BOOL OnInitDialog() override;
    BOOL InitTabs() override;
    BOOL UpdateRecord() override;
    BOOL DoDelete(CString prompt) override;
    BOOL DeleteRecord() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Builds the card's query and, except for a new company, opens the row; TRUE even when the
    // open failed (the data object has shown the error).
    BOOL FillFields();
    BOOL InitTabEtaireiaDlg();
    BOOL InitTabEteFarm();
    void NullpDlgs();

    // Field moves between the current row and the pages' controls.
    void SaveTxtEdit(const CString& field, CWnd& control);
    void LoadTxtEdit(const CString& field, CWnd& control);
    void SaveTxtGetPrm(const CString& field, CWnd& control);
    void LoadTxtGetPrm(const CString& field, CWnd& control);

    BOOL m_bShowFarm = FALSE;
    CEtaireiaTPGen* m_pDlgGen = nullptr;   // the card's own once created (owned through the pages)
    CEtaireiaTPFarm* m_pDlgFarm = nullptr;
    CString m_strKodikos;
    CInitValidate m_Validate;

protected:
    // Drops the company's database named by the general page's connection string; TRUE when
    // there is none to drop or it was dropped.
    BOOL DeleteDataBase();
};
