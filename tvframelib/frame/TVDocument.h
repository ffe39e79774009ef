// CTVDocument, CTVDocManager and CTVMultiDocTemplate: documents that describe the form to open
// (its menu, toolbar, accelerators, icon, caption, record mode and bars) and an identifier text
// by which an already open form is found again, and the manager and template that open them.
//
// Documents have no file: opening reads nothing and saving only clears the modified flag.
//
// Invariants:
//  1. A document handed to CTVDocManager::OpenDocument belongs to the manager from then on: it
//     is deleted when it turns out to be a duplicate or its frame cannot be made, and otherwise
//     lives with its frame. Only when no template accepts it does it stay with the caller.
//  2. Two documents match only when their GetDUID texts are equal; the base class returns a new
//     identifier on every call, so its documents never match.
#pragma once

#include "platform/mfc/DocView.h"

class CTVDocument : public CDocument {
    DECLARE_DYNCREATE(CTVDocument)

public:
    CTVDocument();
    ~CTVDocument() override;

    // A new upper-case GUID text on every call (36 characters); derived documents that want to
    // be found again return a stable text.
    virtual CString GetDUID();
    // Opens the document through the application's CTVDocManager: the open or the new document;
    // NULL without an application object or with a manager of another class.
    virtual CTVDocument* OpenDocument();

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR pathName) override;
    BOOL OnSaveDocument(LPCTSTR pathName) override;
    BOOL DoSave(LPCTSTR pathName, BOOL replace = TRUE) override;
    BOOL DoFileSave() override;
    // Asks whether the changes are saved: FALSE for Cancel or a failed save.
    BOOL SaveModified() override;
    void Serialize(CArchive&) override {}

    void SetDUID(CString duid) { m_strDUID = duid; }
    void SetDlgMode(DWORD mode) { m_dwDlgMode = mode; }
    DWORD GetDlgMode() const { return m_dwDlgMode; }
    void SetShowStatusBar(BOOL show) { m_bShowStatusBar = show; }
    BOOL GetShowStatusBar() const { return m_bShowStatusBar; }
    void SetMenuID(UINT id) { m_nMenuID = id; }
    UINT GetMenuID() const { return m_nMenuID; }
    void SetToolBarID(UINT id) { m_nToolBarID = id; }
    UINT GetToolBarID() const { return m_nToolBarID; }
    void SetAccelID(UINT id) { m_nAccelID = id; }
    UINT GetAccelID() const { return m_nAccelID; }
    void SetIconID(UINT id) { m_nIconID = id; }
    UINT GetIconID() const { return m_nIconID; }
    void SetResourceID(UINT id) { m_nResourceID = id; }
    UINT GetResourceID() const { return m_nResourceID; }
    void SetDefCaption(CString caption) { m_strDefCaption = caption; }
    CString GetDefCaption() const { return m_strDefCaption; }
    void SetDefMenuBar(BOOL useDefault) { m_bDefMenuBar = useDefault; }
    BOOL GetDefMenuBar() const { return m_bDefMenuBar; }
    void SetNewRecord(BOOL newRecord) { m_bNewRecord = newRecord; }
    BOOL GetNewRecord() const { return m_bNewRecord; }

protected:
    CString m_strDUID;
    DWORD m_dwDlgMode = 0;
    BOOL m_bShowStatusBar = TRUE;
    UINT m_nMenuID = 0;
    UINT m_nToolBarID = 0;
    UINT m_nAccelID = 0;
    UINT m_nIconID = 0;
    UINT m_nResourceID = 0;
    CString m_strDefCaption;
    BOOL m_bDefMenuBar = FALSE;
    BOOL m_bNewRecord = FALSE;
};

class CTVMultiDocTemplate : public CMultiDocTemplate {
    DECLARE_DYNAMIC(CTVMultiDocTemplate)

public:
    CTVMultiDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass);

    // yesAlreadyOpen with `match` the open document of the same DUID; else yesAttemptNative
    // when `doc` is of the template's document class, yesAttemptForeign otherwise.
    virtual Confidence MatchDocUID(CDocument* doc, CDocument*& match);
    // Adds `doc`, makes its frame and view and opens or initialises it. NULL on failure (the
    // document is then deleted).
    CDocument* OpenDocument(CDocument* doc);
};

class CTVDocManager : public CDocManager {
    DECLARE_DYNAMIC(CTVDocManager)

public:
    // The open document of the same DUID (brought forward; `doc` is deleted), or `doc` opened
    // by the best template; NULL with the failed-to-open prompt when no template fits.
    CDocument* OpenDocument(CDocument* doc);
};
