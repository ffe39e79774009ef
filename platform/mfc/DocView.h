// The document/view classes: CDocument, CView and CFormView, the frame window that holds a
// view (CFrameWnd), the document templates and the application's document manager.
//
// Only the part that programs built on the library rely on:
//  1. A template creates, for one document, a frame of its frame class, and in it a view of its
//     view class (both by dynamic creation); the view is added to the document and becomes the
//     frame's active view. InitialUpdateFrame sends the views their initial update and shows
//     the frame.
//  2. A document belongs to its template from AddDocument to RemoveDocument. With its
//     auto-delete flag set, it is closed and deleted when its last view goes away.
//  3. Views and frames delete themselves when their windows are destroyed (PostNcDestroy).
//  4. A form view is a view built from a dialog template (a child dialog); it gets the dialog
//     keys of the template's controls and its virtual OnInitDialog is not run by the window's
//     creation: the view's owner runs it from its initial update.
//  5. A frame without a parent (or with the main window's MDI client as parent) is the MDI
//     child or top-level window; it lays out its bottom bars and gives its view the rest.
#pragma once

#include <QtGui/QPixmap> // Bars.h uses it

#include "platform/mfc/Bars.h"
#include "platform/mfc/Dialog.h"

#include <vector>

class CDocument;
class CView;
class CFrameWnd;
class CDocTemplate;
class CArchive;

constexpr UINT AFX_IDP_FAILED_TO_OPEN_DOC = 0xF101;
constexpr UINT AFX_IDP_FAILED_TO_CREATE_DOC = 0xF104;
constexpr UINT WM_INITIALUPDATE = 0x0364;

// What a frame needs to build its view.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
};

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)

public:
    CDocument();
    ~CDocument() override;

    // Empties the contents and clears the modified flag; TRUE.
    virtual BOOL OnNewDocument();
    // The base reads nothing; it empties the contents and clears the modified flag; TRUE.
    virtual BOOL OnOpenDocument(LPCTSTR pathName);
    // The base writes nothing; it clears the modified flag; TRUE.
    virtual BOOL OnSaveDocument(LPCTSTR pathName);
    virtual BOOL DoSave(LPCTSTR pathName, BOOL replace = TRUE);
    virtual BOOL DoFileSave();
    // TRUE when the document may be closed.
    virtual BOOL SaveModified();
    virtual void DeleteContents() {}
    // Destroys the frames of the views; deletes the document when it auto-deletes.
    virtual void OnCloseDocument();
    void Serialize(CArchive&) override {}
    virtual void SetPathName(LPCTSTR pathName, BOOL addToMRU = TRUE);
    virtual void SetTitle(LPCTSTR title);
    virtual BOOL CanCloseFrame(CFrameWnd* frame);

    const CString& GetPathName() const { return m_strPathName; }
    const CString& GetTitle() const { return m_strTitle; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    void AddView(CView* view);
    // Removes the view; the last view of an auto-deleting document closes it.
    void RemoveView(CView* view);
    const std::vector<CView*>& Views() const { return m_views; }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    BOOL m_bAutoDelete = TRUE;
    CDocTemplate* m_pDocTemplate = nullptr;

protected:
    CString m_strPathName;
    CString m_strTitle;
    BOOL m_bModified = FALSE;
    std::vector<CView*> m_views;
    bool m_closing = false;
};

// A view: a child window of a frame that shows a document. Built on the dialog window so that a
// form view (below) is a view too; a plain view is created with Create(class, ...).
class CView : public CDialog {
    DECLARE_DYNAMIC(CView)

public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // The nearest ancestor that is a CFrameWnd; null when none.
    CFrameWnd* GetParentFrame() const;

    // Initial update (WM_INITIALUPDATE): the base calls OnUpdate.
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
    // Creates the view's window in `parent` as the frame's pane (the base: a plain child).
    virtual BOOL CreateView(CWnd* parent, CCreateContext* context);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CDocument* m_pDocument = nullptr;

protected:
    void PostNcDestroy() override;
};

// A view laid out by a dialog template.
class CFormView : public CView {
    DECLARE_DYNAMIC(CFormView)

public:
    explicit CFormView(UINT templateId);
    explicit CFormView(LPCTSTR templateName);

    BOOL CreateView(CWnd* parent, CCreateContext* context) override;
    // The size of the template in pixels.
    CSize GetTotalSize() const { return m_totalSize; }
    UINT GetTemplateId() const { return m_nIDTemplate; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    UINT m_nIDTemplate = 0;
    CString m_strTemplateName;
    CSize m_totalSize;
};

// A frame window that holds one view and its bottom bars.
class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)

public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame in `parent` (null: the main window's MDI client when there is one, else
    // a top-level window) with `title`, and its view from the context. FALSE when the window or
    // the view cannot be created.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context);
    virtual BOOL OnCreateClient(CCreateContext* context);
    // Places the control bars (ids AFX_IDW_CONTROLBAR_FIRST..LAST) and gives the view the rest.
    virtual void RecalcLayout(BOOL notify = TRUE);
    // Shows the frame (SW_SHOW for -1) and brings it to the front.
    virtual void ActivateFrame(int showCommand = -1);
    // Sends the views their initial update, then activates the frame when `visible`.
    void InitialUpdateFrame(CDocument* doc, BOOL visible);
    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view);
    CDocument* GetActiveDocument() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    // The sides bars may dock to in this frame; bars dock only where both allow it.
    void EnableDocking(DWORD dockStyle) { m_dwDockStyle = dockStyle; }
    // Docks `bar` at `dockBarId` (AFX_IDW_DOCKBAR_TOP / _BOTTOM, 0 any allowed side).
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0);
    // Floats `bar` in its own tool window at `point` (screen).
    void FloatControlBar(CControlBar* bar, CPoint point, DWORD style = CBRS_ALIGN_TOP);

    static constexpr DWORD kDefaultStyle = WS_OVERLAPPEDWINDOW;

protected:
    void PostNcDestroy() override;

    CView* m_pViewActive = nullptr;
    DWORD m_dwDockStyle = 0;
};

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)

public:
    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen,
    };

    CDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass);
    ~CDocTemplate() override;

    virtual void AddDocument(CDocument* doc);
    virtual void RemoveDocument(CDocument* doc);
    const std::vector<CDocument*>& Documents() const { return m_docs; }
    // A new frame (and view) for `doc`; null when it cannot be created.
    virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL visible = TRUE);
    // The title "<name><n>" of a new document (the template's name is the resource string's
    // first part; "Untitled" without one).
    virtual void SetDefaultTitle(CDocument* doc);

    UINT m_nIDResource = 0;
    CRuntimeClass* m_pDocClass = nullptr;
    CRuntimeClass* m_pFrameClass = nullptr;
    CRuntimeClass* m_pViewClass = nullptr;
    UINT m_nUntitledCount = 0;

protected:
    std::vector<CDocument*> m_docs;
};

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)

public:
    using CDocTemplate::CDocTemplate;
};

// The application's document manager: owns its templates.
class CDocManager : public CObject {
    DECLARE_DYNAMIC(CDocManager)

public:
    CDocManager();
    ~CDocManager() override;
    void AddDocTemplate(CDocTemplate* docTemplate);
    const std::vector<CDocTemplate*>& Templates() const { return m_templates; }

protected:
    std::vector<CDocTemplate*> m_templates;
};

// The application's document manager (set by the program; null when none).
CDocManager* AfxGetDocManager();
void AfxSetDocManager(CDocManager* manager);
