// Documents, their templates and the document manager: matching by identifier, the choice of
// template, the failure prompts, the save question and the identifiers themselves.
#include "tvframelib/frame/TVDocument.h"

#include "platform/mfc/WinApp.h"
#include "tests/support/GuiHelpers.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

namespace {

// A document found again by a stable identifier.
class CKeyedDocument : public CTVDocument {
    DECLARE_DYNCREATE(CKeyedDocument)

public:
    CString GetDUID() override { return m_strDUID; }
};
IMPLEMENT_DYNCREATE(CKeyedDocument, CTVDocument)

class CFailingDocument : public CKeyedDocument {
    DECLARE_DYNCREATE(CFailingDocument)

public:
    BOOL OnOpenDocument(LPCTSTR) override { return FALSE; }
};
IMPLEMENT_DYNCREATE(CFailingDocument, CKeyedDocument)

class CPlainView : public CView {
    DECLARE_DYNCREATE(CPlainView)

public:
    void OnInitialUpdate() override { ++initialUpdates; }
    int initialUpdates = 0;
};
IMPLEMENT_DYNCREATE(CPlainView, CView)

class DocumentTest : public ::testing::Test {
protected:
    DocumentTest() : m_app(u"Documents") { AfxSetDocManager(&m_manager); }
    ~DocumentTest() override
    {
        for (CDocTemplate* docTemplate : m_manager.Templates()) {
            const std::vector<CDocument*> docs = docTemplate->Documents();
            for (CDocument* doc : docs)
                doc->OnCloseDocument();
        }
        AfxSetDocManager(nullptr);
    }
    CTVMultiDocTemplate* AddTemplate(CRuntimeClass* docClass)
    {
        auto* docTemplate =
            new CTVMultiDocTemplate(0, docClass, RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(CPlainView));
        m_manager.AddDocTemplate(docTemplate);
        return docTemplate;
    }
    static CKeyedDocument* Keyed(const char* duid)
    {
        auto* doc = new CKeyedDocument;
        doc->SetDUID(duid);
        return doc;
    }

    CWinApp m_app;
    CTVDocManager m_manager;
};

TEST_F(DocumentTest, SameIdentifierReturnsTheOpenDocumentAndDropsTheNewOne)
{
    CTVMultiDocTemplate* docTemplate = AddTemplate(RUNTIME_CLASS(CKeyedDocument));
    CTVDocument* first = Keyed("ΠΕΛ-001")->OpenDocument();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->Views().size(), 1u);
    auto* view = dynamic_cast<CPlainView*>(first->Views().front());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->initialUpdates, 1);
    EXPECT_TRUE(view->GetParentFrame()->IsWindowVisible());

    EXPECT_EQ(Keyed("ΠΕΛ-001")->OpenDocument(), first);
    CTVDocument* other = Keyed("ΠΕΛ-002")->OpenDocument();
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(docTemplate->Documents().size(), 2u);
}

TEST_F(DocumentTest, DocumentsWithoutAStableIdentifierNeverMatch)
{
    CTVMultiDocTemplate* docTemplate = AddTemplate(RUNTIME_CLASS(CTVDocument));
    CTVDocument* first = (new CTVDocument)->OpenDocument();
    CTVDocument* second = (new CTVDocument)->OpenDocument();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(docTemplate->Documents().size(), 2u);

    const QRegularExpression guid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    const CString duid = first->GetDUID();
    EXPECT_TRUE(guid.match(duid.qt()).hasMatch()) << duid.qt().toStdString();
    EXPECT_NE(first->GetDUID(), duid);
}

TEST_F(DocumentTest, LaterTemplateWinsATieAndForeignTemplatesAreRefused)
{
    tv::test::MessageBoxAnswers boxes;
    AddTemplate(RUNTIME_CLASS(CKeyedDocument));
    CTVMultiDocTemplate* later = AddTemplate(RUNTIME_CLASS(CKeyedDocument));
    CTVDocument* doc = Keyed("Α")->OpenDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetDocTemplate(), later);
    EXPECT_EQ(boxes.Count(), 0u);

    // A document of a class no template names: the failed-to-open prompt, and the caller keeps it.
    auto* foreign = new CTVDocument;
    EXPECT_EQ(m_manager.OpenDocument(foreign), nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, CString("Αποτυχία ανοίγματος εγγράφου."));
    delete foreign;
}

TEST_F(DocumentTest, NoApplicationOrAnotherManagerOpensNothing)
{
    AddTemplate(RUNTIME_CLASS(CKeyedDocument));
    CDocManager plain;
    AfxSetDocManager(&plain);
    CKeyedDocument* doc = Keyed("Α");
    EXPECT_EQ(doc->OpenDocument(), nullptr);
    AfxSetDocManager(&m_manager);
    ASSERT_NE(doc->OpenDocument(), nullptr);
}

TEST_F(DocumentTest, FailedOpeningDestroysTheFrameAndTheDocument)
{
    tv::test::MessageBoxAnswers boxes;
    CTVMultiDocTemplate* docTemplate = AddTemplate(RUNTIME_CLASS(CFailingDocument));
    auto* doc = new CFailingDocument;
    doc->SetDUID("Χ");
    EXPECT_EQ(doc->OpenDocument(), nullptr);
    EXPECT_TRUE(docTemplate->Documents().empty());
    EXPECT_EQ(boxes.Count(), 0u); // no prompt of the template's own
}

TEST_F(DocumentTest, NewRecordDocumentsGetNumberedTitles)
{
    CTVMultiDocTemplate* docTemplate = AddTemplate(RUNTIME_CLASS(CKeyedDocument));
    for (const char* duid : {"1", "2"}) {
        CKeyedDocument* doc = Keyed(duid);
        doc->SetNewRecord(TRUE);
        ASSERT_NE(doc->OpenDocument(), nullptr);
    }
    EXPECT_EQ(docTemplate->m_nUntitledCount, 2u);
    EXPECT_EQ(docTemplate->Documents()[1]->GetTitle(), CString("Untitled2"));
}

TEST_F(DocumentTest, SaveQuestionOnlyForModifiedDocuments)
{
    struct Case {
        const char* name;
        BOOL modified;
        int answer;
        BOOL result;
        size_t asked;
    };
    const Case cases[] = {
        {"not modified", FALSE, IDYES, TRUE, 0},
        {"yes saves", TRUE, IDYES, TRUE, 1},
        {"no leaves it", TRUE, IDNO, TRUE, 1},
        {"cancel refuses", TRUE, IDCANCEL, FALSE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tv::test::MessageBoxAnswers boxes({c.answer});
        CTVDocument doc;
        doc.m_bAutoDelete = FALSE;
        doc.SetModifiedFlag(c.modified);
        EXPECT_EQ(doc.SaveModified(), c.result);
        ASSERT_EQ(boxes.Count(), c.asked);
        if (c.asked) {
            EXPECT_EQ(boxes.Shown()[0].text, CString("Έχουν γίνει αλλαγές. Να αποθηκευθούν;"));
            EXPECT_EQ(boxes.Shown()[0].type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
        }
        EXPECT_EQ(doc.IsModified(), c.answer == IDYES ? FALSE : c.modified);
    }
}

TEST_F(DocumentTest, ClosingTheFrameClosesAndDeletesTheDocument)
{
    CTVMultiDocTemplate* docTemplate = AddTemplate(RUNTIME_CLASS(CKeyedDocument));
    CTVDocument* doc = Keyed("Α")->OpenDocument();
    ASSERT_NE(doc, nullptr);
    CFrameWnd* frame = doc->Views().front()->GetParentFrame();
    frame->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_TRUE(docTemplate->Documents().empty());
    // Opening the same identifier again makes a new frame.
    ASSERT_NE(Keyed("Α")->OpenDocument(), nullptr);
    EXPECT_EQ(docTemplate->Documents().size(), 1u);
}

} // namespace
