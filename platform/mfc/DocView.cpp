#include "platform/mfc/DocView.h"

#include "platform/mfc/MdiMessages.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/WinApp.h"
#include "platform/rc/Resources.h"

#include <algorithm>
#include <mutex>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CView, CDialog)
IMPLEMENT_DYNAMIC(CFormView, CView)
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CDocManager, CObject)

namespace {

CDocManager* g_docManager = nullptr;

// The framework's two document prompts, as a Greek Windows shows them.
void RegisterPrompts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto module = std::make_shared<tv::rc::Module>();
        module->name = QStringLiteral("TVPlatformDocuments");
        module->kind = static_cast<int>(tv::rc::ModuleKind::Library);
        module->strings[AFX_IDP_FAILED_TO_OPEN_DOC] = QStringLiteral("Αποτυχία ανοίγματος εγγράφου.");
        module->strings[AFX_IDP_FAILED_TO_CREATE_DOC] = QStringLiteral("Αποτυχία δημιουργίας κενού εγγράφου.");
        tv::rc::RegisterModule(module);
    });
}

// The MDI client of the main window, where frames without a parent go; null when none.
CWnd* MdiClientOfMainWindow()
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->GetSafeHwnd())
        return nullptr;
    for (CWnd* child = main->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (child->GetClassName().CompareNoCase(CString("MDICLIENT")) == 0)
            return child;
    }
    return nullptr;
}

} // namespace

CDocManager* AfxGetDocManager()
{
    return g_docManager;
}

void AfxSetDocManager(CDocManager* manager)
{
    g_docManager = manager;
    RegisterPrompts();
}

// ---- CDocument -------------------------------------------------------------------------------------

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    for (CView* view : m_views)
        view->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR)
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR)
{
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::DoSave(LPCTSTR pathName, BOOL)
{
    return OnSaveDocument(pathName);
}

BOOL CDocument::DoFileSave()
{
    return DoSave(m_strPathName.GetString(), TRUE);
}

BOOL CDocument::SaveModified()
{
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    if (m_closing)
        return;
    m_closing = true;
    const BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE; // the views going away must not delete the document twice
    while (!m_views.empty()) {
        CView* view = m_views.front();
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && frame->GetSafeHwnd())
            frame->DestroyWindow();
        else if (view->GetSafeHwnd())
            view->DestroyWindow();
        else
            RemoveView(view);
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
    else
        m_closing = false;
}

void CDocument::SetPathName(LPCTSTR pathName, BOOL)
{
    m_strPathName = pathName;
}

void CDocument::SetTitle(LPCTSTR title)
{
    m_strTitle = title;
}

BOOL CDocument::CanCloseFrame(CFrameWnd*)
{
    return SaveModified();
}

void CDocument::AddView(CView* view)
{
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view)
{
    const auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    view->m_pDocument = nullptr;
    if (m_views.empty() && m_bAutoDelete && !m_closing)
        OnCloseDocument();
}

// ---- CView ----------------------------------------------------------------------------------------

CView::CView() = default;

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const
{
    for (CWnd* parent = GetParent(); parent; parent = parent->GetParent()) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(parent))
            return frame;
    }
    return nullptr;
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL, CView*, CView*) {}

BOOL CView::CreateView(CWnd* parent, CCreateContext*)
{
    CRect rect;
    parent->GetClientRect(&rect);
    return CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, AFX_IDW_PANE_FIRST);
}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITIALUPDATE) {
        OnInitialUpdate();
        return 0;
    }
    if (message == WM_DESTROY) {
        if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
            frame->SetActiveView(nullptr);
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CView::PostNcDestroy()
{
    delete this;
}

// ---- CFormView ------------------------------------------------------------------------------------

CFormView::CFormView(UINT templateId) : m_nIDTemplate(templateId)
{
    m_nTemplateId = templateId;
}

CFormView::CFormView(LPCTSTR templateName) : m_strTemplateName(templateName) {}

BOOL CFormView::CreateView(CWnd* parent, CCreateContext*)
{
    const BOOL created = m_strTemplateName.IsEmpty() ? Create(m_nIDTemplate, parent)
                                                     : Create(m_strTemplateName.GetString(), parent);
    if (!created)
        return FALSE;
    CRect rect;
    GetWindowRect(&rect);
    m_totalSize = CSize(rect.Width(), rect.Height());
    SetWindowLongPtr(GWL_ID, AFX_IDW_PANE_FIRST);
    MoveWindow(0, 0, rect.Width(), rect.Height(), FALSE);
    ShowWindow(SW_SHOW);
    return TRUE;
}

LRESULT CFormView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The window's creation does not run the virtual initialisation: the initial update does.
    if (message == WM_INITDIALOG)
        return TRUE;
    return CView::WindowProc(message, wParam, lParam);
}

// ---- CFrameWnd ------------------------------------------------------------------------------------

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::LoadFrame(UINT, DWORD style, CWnd* parent, CCreateContext* context)
{
    if (!parent)
        parent = MdiClientOfMainWindow();
    CRect rect(0, 0, 400, 300);
    if (parent)
        style |= WS_CHILD;
    CString title;
    if (!CreateEx(0, nullptr, title.GetString(), style & ~WS_VISIBLE, rect.left, rect.top, rect.Width(),
                  rect.Height(), parent ? parent->m_hWnd : nullptr, nullptr))
        return FALSE;
    if (!OnCreateClient(context)) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::OnCreateClient(CCreateContext* context)
{
    if (!context || !context->m_pNewViewClass)
        return TRUE;
    auto* view = dynamic_cast<CView*>(context->m_pNewViewClass->CreateObject());
    if (!view)
        return FALSE;
    if (context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(view);
    if (!view->CreateView(this, context)) {
        delete view; // never had a window: deleted here, not by PostNcDestroy
        return FALSE;
    }
    SetActiveView(view);
    return TRUE;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST);
}

void CFrameWnd::ActivateFrame(int showCommand)
{
    ShowWindow(showCommand == -1 ? SW_SHOW : showCommand);
    BringWindowToTop();
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL visible)
{
    if (doc) {
        const std::vector<CView*> views = doc->Views();
        for (CView* view : views) {
            if (view->GetParentFrame() == this)
                view->SendMessage(WM_INITIALUPDATE, 0, 0);
        }
    } else if (m_pViewActive) {
        m_pViewActive->SendMessage(WM_INITIALUPDATE, 0, 0);
    }
    if (visible && GetSafeHwnd())
        ActivateFrame(-1);
}

void CFrameWnd::SetActiveView(CView* view)
{
    CView* old = m_pViewActive;
    if (old == view)
        return;
    m_pViewActive = view;
    if (old && old->GetSafeHwnd())
        old->OnActivateView(FALSE, view, old);
    if (view && view->GetSafeHwnd())
        view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() const
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        RecalcLayout();
        return result;
    }
    case WM_CLOSE:
        if (CDocument* doc = GetActiveDocument(); doc && !doc->CanCloseFrame(this))
            return 0;
        DestroyWindow();
        return 0;
    case WM_SETFOCUS:
        if (m_pViewActive && m_pViewActive->GetSafeHwnd()) {
            m_pViewActive->SetFocus();
            return 0;
        }
        break;
    case WM_DESTROY:
        m_pViewActive = nullptr; // the view goes with the frame's children
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The active view first, then its document, then the frame itself.
    if (m_pViewActive && m_pViewActive->GetSafeHwnd() && m_pViewActive->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (CDocument* doc = GetActiveDocument(); doc && doc->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

void CFrameWnd::PostNcDestroy()
{
    delete this;
}

// ---- templates and the manager ------------------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                           CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass)
{
    RegisterPrompts();
}

CDocTemplate::~CDocTemplate()
{
    for (CDocument* doc : m_docs)
        doc->m_pDocTemplate = nullptr;
}

void CDocTemplate::AddDocument(CDocument* doc)
{
    if (!doc || std::find(m_docs.begin(), m_docs.end(), doc) != m_docs.end())
        return;
    m_docs.push_back(doc);
    doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc)
{
    const auto it = std::find(m_docs.begin(), m_docs.end(), doc);
    if (it == m_docs.end())
        return;
    m_docs.erase(it);
    doc->m_pDocTemplate = nullptr;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd*)
{
    if (!m_pFrameClass)
        return nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(m_pFrameClass->CreateObject());
    if (!frame)
        return nullptr;
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = doc;
    context.m_pNewDocTemplate = this;
    if (!frame->LoadFrame(m_nIDResource, CFrameWnd::kDefaultStyle, nullptr, &context)) {
        if (!frame->GetSafeHwnd())
            delete frame; // a frame whose window never existed is not deleted by its window
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL visible)
{
    frame->InitialUpdateFrame(doc, visible);
}

void CDocTemplate::SetDefaultTitle(CDocument* doc)
{
    CString name;
    if (!name.LoadString(m_nIDResource) || name.IsEmpty())
        name = "Untitled";
    const int newline = name.Find(u'\n');
    if (newline >= 0)
        name = name.Left(newline);
    CString title;
    title.Format(u"%s%u", name.GetString(), m_nUntitledCount + 1);
    doc->SetTitle(title.GetString());
}

CDocManager::CDocManager() = default;

CDocManager::~CDocManager()
{
    for (CDocTemplate* docTemplate : m_templates)
        delete docTemplate;
}

void CDocManager::AddDocTemplate(CDocTemplate* docTemplate)
{
    if (docTemplate && std::find(m_templates.begin(), m_templates.end(), docTemplate) == m_templates.end())
        m_templates.push_back(docTemplate);
}
