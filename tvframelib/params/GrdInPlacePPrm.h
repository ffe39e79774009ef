// CGrdInPlacePPrm: a one-row panel of up to ten lookup edits laid out from the search-key tables:
// a search group (PP_SEARCH_GROUP) names ordered keys (PP_SEARCH_KEY), each key ordered fields
// with their widths (PP_SEARCH_FIELD). The user fills the keys in order; each key hands back one
// value. It is the grid editor of user-lookup columns and, through Search, a search panel under
// a list.
//
//  1. The group and key names reach the parameter queries as bound values.
//  2. A key's default value is translated once when it is read: "@name" becomes the company
//     parameter `name` (the name itself when there is none), "#text" what TranslateCommand
//     answers for `text`; "@@" and "##" keep a plain leading "@" or "#". One character stays.
//  3. A field name identifies one control of the panel; the field named like its key carries
//     the key's value. Fields beyond the tenth have no control.
//  4. The fields of the keys up to the one being entered are open, later keys' fields closed
//     (EnableKey); an invisible key has no control and keeps its default value.
//  5. Leaving the first open field backwards, or a field of the last editable key forwards,
//     closes the panel with OK, which takes every key's value from its own field.
#pragma once

#include "tvframelib/params/GrdInPlacePrm.h"

#include <map>
#include <vector>

class CXListCtrl;

class CGrdInPlacePPrm : public CGrdInPlacePrm {
    DECLARE_DYNAMIC(CGrdInPlacePPrm)

public:
    static constexpr int kControls = 10;

    struct REC_KEYSTRUCT {
        CString strKey;
        CString strDefValue;
        BOOL bEditable = TRUE;
        BOOL bVisible = TRUE;
        CStringList lstFields;
        std::vector<int> lstWidths;

        REC_KEYSTRUCT() = default;
        REC_KEYSTRUCT(const REC_KEYSTRUCT& other) { *this = other; }
        REC_KEYSTRUCT& operator=(const REC_KEYSTRUCT& other);
    };

    explicit CGrdInPlacePPrm(CWnd* list = nullptr);
    ~CGrdInPlacePPrm() override;

    void SetGroup(CString group) { m_strGroup = group.TrimRight(); }
    CString GetGroup() const { return m_strGroup; }
    void SetDefKodField(CString key) { m_strDefKodField = key.TrimRight(); }
    void SetConnectionPtr(_ConnectionPtr connection) override { m_pPrmConnection = connection; }
    // Loads the group once; FALSE when loaded already, without a group or when loading fails.
    BOOL Init();
    // A key without the database; fields and widths are comma-separated.
    void AddKeyInfo(CString key, CString defValue, BOOL visible, BOOL editable, CString fields, CString widths);
    void AddKey(const REC_KEYSTRUCT& key) { m_arrKeys.push_back(key); }
    // The value of the key m_strDefKodField (before loading: the code handed in).
    void SetCtrlData(const CString& value) override;
    // A key's value, shown in its own field while the panel is up; unknown keys are ignored.
    void SetCtrlData(const CString& key, const CString& value);
    CString GetCtrlData() override { return GetCtrlData(m_strDefKodField); }
    // A key's value (read from the controls until OK has taken them); empty for an unknown key.
    CString GetCtrlData(CString key);
    // Runs the panel under `list` with status texts going to `statusWindow`; TRUE on OK.
    BOOL Search(CXListCtrl* list, CWnd* statusWindow);
    // Places the panel under `window` (a 500 x 10 cell 25 pixels above its bottom edge).
    void MoveDownLeft(CWnd* window);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override;
    // Hook of derived panels, called before the layout; FALSE here.
    virtual BOOL InitControls() override { return FALSE; }
    // Called when the group has no keys in the database: TRUE here when keys were added already.
    virtual BOOL OnMissingParameters() { return !m_arrKeys.empty(); }
    // The value of a "#" default; empty here.
    virtual CString TranslateCommand(CString command)
    {
        (void)command;
        return CString();
    }
    // May the field `field` of `key` be left; TRUE here.
    virtual BOOL CtrlLostFocus(CString key, BOOL forward, CString field)
    {
        (void)key, (void)forward, (void)field;
        return TRUE;
    }

    // The default value as stored, translated (see invariant 2).
    CString TranslateDefValue(CString value);

    // ---- state, public for the panel's users and tests ----------------------------------------
    _ConnectionPtr m_pPrmConnection;
    CGrdLookupEdit m_ctl[kControls];
    std::vector<REC_KEYSTRUCT> m_arrKeys;
    CString m_strGroup;
    CString m_strLastKey;
    CString m_strFirstField;
    BOOL m_bLoaded = FALSE;
    BOOL m_bValuesTaken = FALSE;
    CString m_strDefKodField;
    struct NameLess {
        bool operator()(const CString& a, const CString& b) const { return a.qt() < b.qt(); }
    };
    std::map<CString, int, NameLess> m_mapFieldIndex;
    std::map<int, CString> m_mapIndexField;
    CString m_strKeys[kControls];

    BOOL IsKeyEnabled(const CString& key) const;
    BOOL IsKeyVisible(const CString& key) const;
    void SetKeyEnabled(const CString& key, BOOL enabled);
    CString GetDefValue(const CString& key) const;
    void SetDefValue(const CString& key, const CString& value);
    BOOL IsFieldEnabled(const CString& field) const { return GetFieldWidth(field) != 0; }
    CGrdLookupEdit* GetCtl(int index);
    CGrdLookupEdit* GetCtl(const CString& field);
    int GetCtlIndex(CWnd* control) const;
    CString GetKey(int index) const;
    CString GetField(int index) const;
    int GetFieldIndex(const CString& field) const;
    int GetKeyIndex(const CString& key) const;
    int GetFieldWidth(const CString& field) const;
    // Opens the fields of the keys up to `key`, closes the later ones.
    void EnableKey(const CString& key);
    void RedrawControls();
    void InitDefValues();
    void GetAllValues();
    BOOL LoadParameters(const CString& group);
    void RelateControls();

protected:
    void OnSetFocus(UINT id);
    DECLARE_MESSAGE_MAP()
};
