/*
 * Opens documents as windows and finds those already open, without reading or writing files.
 * CTVDocument::OpenDocument hands the document to the manager, which asks each CTVMultiDocTemplate
 * how well it matches. A document with an equal identifier is brought forward and the new one
 * deleted; otherwise the chosen template builds the frame, initialises the document and updates
 * the views. Saving runs from DoFileSave through DoSave to OnSaveDocument, which only clears the
 * modified flag.
 */
#include "tvframelib/frame/TVDocument.h"

#include "platform/mfc/MsgBox.h"
#include "platform/mfc/WinApp.h"
#include "tvframelib/data/TVSession.h"

#include <QtCore/QUuid>

#include <cstring>

IMPLEMENT_DYNCREATE(CTVDocument, CDocument)
IMPLEMENT_DYNAMIC(CTVMultiDocTemplate, CMultiDocTemplate)
IMPLEMENT_DYNAMIC(CTVDocManager, CDocManager)

namespace {

// Reduces a nonzero answer to exactly 1, so an override that returns 5 still compares equal to
// TRUE.
BOOL Normalised(BOOL value)
{
    return value ? TRUE : FALSE;
}

} // namespace

CTVDocument::CTVDocument() = default;
CTVDocument::~CTVDocument() = default;

CString CTVDocument::GetDUID()
{
    const QUuid uuid = QUuid::createUuid();
    CString text;
    // The groups have 8, 4, 4, 4 and 12 digits, 32 plus 4 hyphens making 36 characters. The
    // precisions keep leading zeros, without which the length would vary.
    text.Format("%.08x-%.04x-%.04x-%.02x%.02x-%.02x%.02x%.02x%.02x%.02x%.02x", uuid.data1, uuid.data2, uuid.data3,
                uuid.data4[0], uuid.data4[1], uuid.data4[2], uuid.data4[3], uuid.data4[4], uuid.data4[5],
                uuid.data4[6], uuid.data4[7]);
    text.MakeUpper();
    return text;
}

CTVDocument* CTVDocument::OpenDocument()
{
    if (!AfxGetApp())
        return nullptr;
    // When the cast fails the document has not been handed over and still belongs to the caller.
    auto* manager = dynamic_cast<CTVDocManager*>(AfxGetDocManager());
    if (!manager)
        return nullptr;
    return dynamic_cast<CTVDocument*>(manager->OpenDocument(this));
}

BOOL CTVDocument::OnNewDocument()
{
    return Normalised(CDocument::OnNewDocument());
}

BOOL CTVDocument::OnOpenDocument(LPCTSTR)
{
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CTVDocument::OnSaveDocument(LPCTSTR)
{
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CTVDocument::DoSave(LPCTSTR pathName, BOOL)
{
    return Normalised(OnSaveDocument(pathName));
}

BOOL CTVDocument::DoFileSave()
{
    // Both steps are virtual, so a derived class that stores data in OnSaveDocument is reached
    // from here, and its failure comes back as FALSE.
    return Normalised(DoSave(m_strPathName.GetString(), TRUE));
}

BOOL CTVDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    const int answer = AfxMessageBox("Έχουν γίνει αλλαγές. Να αποθηκευθούν;", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return FALSE;
    // No falls through to TRUE: closing may go on, and the modified flag stays set.
    if (answer == IDYES)
        return DoFileSave() ? TRUE : FALSE;
    return TRUE;
}

// ---- template -------------------------------------------------------------------------------------

CTVMultiDocTemplate::CTVMultiDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                                         CRuntimeClass* viewClass)
    : CMultiDocTemplate(resourceId, docClass, frameClass, viewClass)
{
}

CDocTemplate::Confidence CTVMultiDocTemplate::MatchDocUID(CDocument* doc, CDocument*& match)
{
    match = nullptr;
    auto* wanted = dynamic_cast<CTVDocument*>(doc);
    if (wanted) {
        // Fetched once and kept for the whole loop, since GetDUID may build a new text on every
        // call.
        const CString duid = wanted->GetDUID();
        for (CDocument* open : m_docs) {
            auto* candidate = dynamic_cast<CTVDocument*>(open);
            // The document itself is skipped; otherwise one with a stable identifier that is
            // already in the list would match itself.
            if (candidate && candidate != doc && candidate->GetDUID() == duid) {
                match = candidate;
                return yesAlreadyOpen;
            }
        }
    }
    // Class names must be equal, so a document of a class derived from the template's class counts
    // as foreign.
    const char* docClass = doc ? doc->GetRuntimeClass()->m_lpszClassName : "";
    if (m_pDocClass && std::strcmp(docClass, m_pDocClass->m_lpszClassName) == 0)
        return yesAttemptNative;
    return yesAttemptForeign;
}

CDocument* CTVMultiDocTemplate::OpenDocument(CDocument* doc)
{
    auto* document = dynamic_cast<CTVDocument*>(doc);
    if (!document) {
        // The template owns the document from the call on, so one of an unsuitable class is
        // deleted rather than handed back.
        delete doc;
        return nullptr;
    }
    AddDocument(document);
    const BOOL autoDelete = document->m_bAutoDelete;
    document->m_bAutoDelete = FALSE; // a frame that fails must not take the document with it
    CFrameWnd* frame = CreateNewFrame(document, nullptr);
    // Restored before anything else can fail, because from here on the document is meant to go
    // when its last view does.
    document->m_bAutoDelete = autoDelete;
    if (!frame) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        delete document;
        return nullptr;
    }
    if (document->GetNewRecord()) {
        SetDefaultTitle(document);
        if (!document->OnNewDocument()) {
            // Destroying the frame also removes its view, and auto-delete then frees the document;
            // an explicit delete here would free it twice.
            frame->DestroyWindow();
            return nullptr;
        }
        ++m_nUntitledCount;
    } else {
        BeginWaitCursor();
        const BOOL opened = document->OnOpenDocument(nullptr);
        EndWaitCursor();
        if (!opened) {
            frame->DestroyWindow();
            return nullptr;
        }
    }
    // Comes last because the views' first update reads the document, which must be initialised by
    // then.
    InitialUpdateFrame(frame, document, TRUE);
    return document;
}

// ---- manager --------------------------------------------------------------------------------------

CDocument* CTVDocManager::OpenDocument(CDocument* doc)
{
    CTVMultiDocTemplate* chosen = nullptr;
    CDocument* openMatch = nullptr;
    // Starting at yesAttemptNative shuts out templates that match only as foreign. As the test
    // below is >=, the last of several native templates wins.
    int best = CDocTemplate::yesAttemptNative;
    for (CDocTemplate* each : m_templates) {
        auto* docTemplate = dynamic_cast<CTVMultiDocTemplate*>(each);
        if (!docTemplate)
            continue;
        CDocument* match = nullptr;
        const int confidence = docTemplate->MatchDocUID(doc, match);
        if (confidence >= best) {
            best = confidence;
            chosen = docTemplate;
        }
        if (confidence == CDocTemplate::yesAlreadyOpen) {
            openMatch = match;
            break;
        }
    }
    if (openMatch) {
        // The match is never `doc` itself, because MatchDocUID skips it, so the returned document
        // survives this delete.
        delete doc;
        if (!openMatch->Views().empty()) {
            CFrameWnd* frame = openMatch->Views().front()->GetParentFrame();
            if (frame)
                frame->ActivateFrame(-1);
            CWnd* main = CTVSession::m_pTVMainWnd;
            // The main window is activated after the frame, unless the frame is the main window
            // and has just been activated.
            if (main && main != frame)
                main->SetActiveWindow();
        }
        return openMatch;
    }
    if (chosen)
        return chosen->OpenDocument(doc);
    AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC);
    return nullptr;
}
