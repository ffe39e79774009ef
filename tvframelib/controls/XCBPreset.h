// CXCBPreset: a combo box that fills itself with one of 31 fixed lists and translates the
// selected item to and from the short codes that records store.
//
//  1. Texts come from the message catalogue (group GENERAL unless a list says otherwise) with
//     their built-in Greek defaults, so a box fills even without a database.
//  2. Types above 30 leave the box empty. Type 30 lists the server's user databases through
//     the data facade on the session's main connection.
//  3. A filled box is a drop-down list, not sorted, not owner-drawn; OnInit selects the given
//     index when it exists, else item 0 (always item 0 with a leading "no grouping" entry).
#pragma once

#include "tvframelib/controls/XComboBox.h"

class CXCBPreset : public CXComboBox {
    DECLARE_DYNAMIC(CXCBPreset)

public:
    enum ComboTypeEnum {
        cbtNoYes = 0, cbtBGrade = 1, cbtCreditDebit = 2, cbtDrives = 3, cbtNoYesAll = 4, cbtGroupingA = 5,
        cbtGroupingB = 6, cbtProductionValue = 7, cbtProductionSource = 8, cbtBarcodeKind = 9, cbtFileFormat = 10,
        cbtPortKind = 11, cbtDescription = 12, cbtSalesPrice = 13, cbtNoGrade = 14, cbtWarning = 15,
        cbtExportFormat = 16, cbtCostPrice = 17, cbtSalesPriceAvg = 18, cbtAlternatives = 19, cbtSortOrder = 20,
        cbtSpecSort = 21, cbtPrintMode = 22, cbtComparison = 23, cbtValuationPrice = 24, cbtAssetSort = 25,
        cbtAssetAccounts = 26, cbtSeparator = 27, cbtImportExport = 28, cbtNoYesBackOrder = 29, cbtDatabases = 30
    };

    CXCBPreset();
    ~CXCBPreset() override;

    // Fills the box with list `type` and selects `index` (see 3.); the number and the window
    // are not used; `driveTypes` filters the drive list (type 3).
    virtual void OnInit(int index, int type, int unused = 0, CWnd* unusedWnd = nullptr,
                        const CString& driveTypes = CString());
    // The same with the index written in decimal (empty: 0).
    virtual void OnInit(const CString& index, int type, int unused = 0, CWnd* unusedWnd = nullptr,
                        const CString& driveTypes = CString());
    // Grouping lists (types 5 and 6) of catalogue group `group`; a negative index adds the
    // leading "no grouping" entry. Other types are ignored.
    virtual void OnInitOma(int index, int type, int unused, CWnd* unusedWnd, const CString& group);

    void FillComboBox(int type);
    // The code of the selected item (the item text for lists without codes).
    CString GetPresetSelection(int type) const;
    // Selects the item of a code (types 27 and 28); other codes and types change nothing.
    void SetPresetSelection(int type, const CString& code);
    // The ToolTip text of catalogue message (first + index) of the box's group, the leading
    // "no grouping" entry counting as none (empty).
    CString FormatSelection(UINT first, int index) const;

    // The drive-type bits of a text of DRIVE_ names (127 for an empty text).
    static DWORD GetDrivesMask(const CString& names);

    int m_bNoGroupEntry = 0;
    CString m_strDriveTypes;
    CString m_strMsgGroup;

protected:
    void FillOmaCombo(UINT first);

private:
    void AddItem(const CString& text);
    void FillDrives();
    void FillDatabases();
};
