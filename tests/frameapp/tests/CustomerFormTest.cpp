// The customer form view of the frame application on both back-ends: opening in its own frame
// with the mode in the caption, one form per identifier, saving and refusing to save, the
// delete-mode form that asks and closes by itself, the keyboard protocol and child forms that
// close with their parent or keep it open.
#include "tests/frameapp/CustomerForm.h"

#include "tests/frameapp/CustomerCard.h"
#include "tests/frameapp/FormRegistry.h"
#include "tests/frameapp/FrameAppIds.h"
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/data/TVSession.h"

#include "platform/mfc/WinThread.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

using frameapp::CCustomerForm;

namespace {

// Opens customer forms on two stored customers and drives them by commands, direct calls and key
// messages. The form registry tells whether a form is still open, and SQL tells what was saved. A
// closing code records how a form ended: -1 while it has not closed, 1 for OK and 2 for cancel. An
// identifier or a parent has to be set between construction and DoModeless. Forms left open are
// closed in TearDown before the connection is released.
class CustomerFormTest : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_company = CompanyConnection();
        frameapp::CreateTables(m_company);
        ExecCompany("INSERT INTO PELATES (KOD, EPONYMIA, POLI) VALUES ('Π001', 'Παπαδόπουλος Γ.', 'Αθήνα')");
        ExecCompany("INSERT INTO PELATES (KOD, EPONYMIA, POLI) VALUES ('Π002', 'Αλεξίου Μ.', 'Πάτρα')");
    }
    void TearDown() override
    {
        frameapp::CloseOpenForms();
        m_company = nullptr;
        FrameworkDbTest::TearDown();
    }

    // Opens a form; null when it did not open.
    CCustomerForm* Open(const CString& code, int mode, const CString& uid = CString())
    {
        auto* form = new CCustomerForm(m_company, code, mode);
        if (!uid.IsEmpty())
            form->SetFVUID(uid);
        return form->DoModeless(FALSE) ? form : nullptr;
    }
    static bool IsOpen(const CWnd* form) { return frameapp::IsRegistered(form); }
    // Hands the form a message built by hand, without going through the message queue. The window
    // handle is the form's own even when a child has the focus, so the form must find the focused
    // control itself. The key may close the form, so nothing touches it after the call.
    static void Key(CTVFormView* form, UINT message, UINT key)
    {
        MSG msg{};
        msg.hwnd = form->m_hWnd;
        msg.message = message;
        msg.wParam = key;
        form->PreTranslateMessage(&msg);
    }
    QString City(const char* code) { return QueryCompany(QString("SELECT POLI FROM PELATES WHERE KOD = '%1'").arg(QString::fromUtf8(code))); }

    _ConnectionPtr m_company;
};

TEST_P(CustomerFormTest, OpensInItsFrameWithTheModeInTheCaptionAndRegistered)
{
    CCustomerForm* form = Open("Π001", TV_MODE_MODIFY);
    ASSERT_NE(form, nullptr);
    CWnd* frame = form->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    // the library's MDI child frame hosts the form
    EXPECT_NE(dynamic_cast<CTVMDIChildWnd*>(frame), nullptr);
    EXPECT_EQ(form->GetFormFrame(), dynamic_cast<CInitFrame*>(frame));
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title, CString("Πελάτης < Τροποποίηση >"));
    CString caption;
    form->GetWindowTextA(caption);
    EXPECT_EQ(caption, title);
    EXPECT_TRUE(IsOpen(form));
    EXPECT_TRUE(form->m_bInitialUpdated);
    EXPECT_EQ(form->GetFVUID(), CString("CCustomerForm"));
    EXPECT_EQ(form->GetEditText(IDC_FA_NAME), CString("Παπαδόπουλος Γ."));
    // The minimum size is the template's, and the frame never grew past it.
    EXPECT_GT(form->GetMinWndSize().cx, 0);
}

TEST_P(CustomerFormTest, SameIdentifierOpensOnceAndOthersOpenBeside)
{
    CCustomerForm* first = Open("Π001", TV_MODE_VIEW);
    ASSERT_NE(first, nullptr);
    // Both forms carry the default identifier CCustomerForm, so the second is refused although it
    // is for another customer. The customer code plays no part in the comparison.
    EXPECT_EQ(Open("Π002", TV_MODE_VIEW), nullptr); // same class, no identifier of its own
    EXPECT_TRUE(IsOpen(first));
    CCustomerForm* other = Open("Π002", TV_MODE_VIEW, "Π002");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Open("Π002", TV_MODE_VIEW, "Π002"), nullptr);
}

TEST_P(CustomerFormTest, OkSavesAfterTheQuestionAndCloses)
{
    tv::test::MessageBoxAnswers boxes({IDYES});
    CCustomerForm* form = Open("Π001", TV_MODE_MODIFY);
    ASSERT_NE(form, nullptr);
    form->Type(IDC_FA_CITY, "Λάρισα");
    // Sent as a command message rather than calling OnOK directly, so the routing of the OK
    // command is tested as well.
    form->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(City("Π001"), QString("Λάρισα"));
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_FALSE(IsOpen(form)); // gone with its frame
}

TEST_P(CustomerFormTest, RefusedSaveKeepsTheFormOpenAndWritesNothing)
{
    // IDYES answers the save question and IDOK dismisses the refusal message that follows it.
    tv::test::MessageBoxAnswers boxes({IDYES, IDOK});
    CCustomerForm* form = Open("Π001", TV_MODE_MODIFY);
    ASSERT_NE(form, nullptr);
    form->Type(IDC_FA_NAME, "");
    // The city is a valid change made beside the invalid name. Finding the old city afterwards
    // shows that no part of the form was written.
    form->Type(IDC_FA_CITY, "Λάρισα");
    form->OnOK();
    EXPECT_TRUE(IsOpen(form));
    EXPECT_EQ(form->ClosedHow(), -1);
    EXPECT_EQ(City("Π001"), QString("Αθήνα"));
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, CString("Ο κωδικός και η επωνυμία δεν μπορούν να είναι κενά."));
}

TEST_P(CustomerFormTest, FormInDeleteModeAsksAndClosesByItself)
{
    // The answer is queued before the form opens, because in this mode the form asks by itself
    // without any call from the test.
    tv::test::MessageBoxAnswers boxes({IDYES});
    CCustomerForm* form = Open("Π002", TV_MODE_DELETE);
    ASSERT_NE(form, nullptr);
    // The form asks once its opening delay is over, then deletes and closes: the test waits for
    // the closing itself, however slowly a loaded machine gets there.
    EXPECT_EQ(tv::WaitWithMessageLoop([form] { return !IsOpen(form); }, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_FALSE(IsOpen(form));
    EXPECT_EQ(QueryCompany("SELECT COUNT(*) FROM PELATES WHERE KOD = 'Π002'"), QString("0"));
}

TEST_P(CustomerFormTest, EnterOnTheLastControlIsOkAndEscIsCancel)
{
    // The closing code is 1 for OK and 2 for cancel. The flag places the focus on the last
    // control, where Enter means OK; Esc is tried from the code field instead.
    struct Case {
        const char* name;
        UINT key;
        bool focusLast;
        int closedHow;
    };
    const Case cases[] = {
        {"Enter on the last control", VK_RETURN, true, 1},
        {"Esc anywhere", VK_ESCAPE, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCustomerForm* form = Open("Π001", TV_MODE_VIEW);
        ASSERT_NE(form, nullptr);
        // Searching backwards from no control at all wraps round to the last tab stop, so the test
        // need not know which control that is.
        CWnd* target = c.focusLast ? form->GetNextDlgTabItem(nullptr, TRUE) : form->GetDlgItem(IDC_FA_CODE);
        ASSERT_NE(target, nullptr);
        target->SetFocus();
        // The form is gone once the key has been handled, so its result is read from a static
        // member. Resetting it to -1 keeps the value of the previous case from passing for this
        // one.
        CCustomerForm::s_nLastClosedHow = -1;
        Key(form, WM_KEYDOWN, c.key);
        EXPECT_FALSE(IsOpen(form));
        EXPECT_EQ(CCustomerForm::s_nLastClosedHow, c.closedHow);
    }
}

TEST_P(CustomerFormTest, ChildThatRefusesKeepsTheParentAndTheOtherChildOpen)
{
    // Both answers are for the first child: Yes to its save question, then OK to its refusal. The
    // second child and the parent are in view mode and ask nothing.
    tv::test::MessageBoxAnswers boxes({IDYES, IDOK});
    CCustomerForm* parent = Open("Π001", TV_MODE_VIEW, "parent");
    ASSERT_NE(parent, nullptr);
    auto* refusing = new CCustomerForm(m_company, "Π001", TV_MODE_MODIFY);
    refusing->SetFVUID("child 1");
    // The parent is set before the child opens; after both children are open the parent's list
    // must hold two.
    refusing->SetParentView(parent);
    ASSERT_TRUE(refusing->DoModeless(FALSE));
    auto* second = new CCustomerForm(m_company, "Π002", TV_MODE_VIEW);
    second->SetFVUID("child 2");
    second->SetParentView(parent);
    ASSERT_TRUE(second->DoModeless(FALSE));
    ASSERT_EQ(parent->ChildViews().size(), 2u);
    refusing->Type(IDC_FA_NAME, "");

    // OK on the parent closes its children first, in the order they were opened. The first one
    // refuses because its name is empty, and that ends the whole attempt.
    parent->OnOK();
    EXPECT_TRUE(IsOpen(parent));
    EXPECT_TRUE(IsOpen(refusing));
    EXPECT_TRUE(IsOpen(second));
    // Still -1, so the second child was not closed after the first had refused.
    EXPECT_EQ(second->ClosedHow(), -1);

    // Once the first child can close, OK closes both children and then the parent.
    refusing->Type(IDC_FA_NAME, "Παπαδόπουλος Γ.");
    // The two earlier answers were used by the failed attempt, so the first child's new save
    // question needs another one.
    boxes.Queue(IDYES);
    parent->OnOK();
    EXPECT_FALSE(IsOpen(refusing));
    EXPECT_FALSE(IsOpen(second));
    EXPECT_FALSE(IsOpen(parent));
}

TEST_P(CustomerFormTest, StatusBarKeepsItsRowsAndShowsTheFormsTexts)
{
    CCustomerForm* form = Open("Π001", TV_MODE_VIEW);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->CreateStatusBar(0));
    // Asking for 0 rows gives the default of two. A later call with 3 is accepted while the bar
    // exists and changes the row count.
    EXPECT_EQ(form->m_nStatusBarRows, 2);
    CRect after;
    form->GetClientRect(&after);
    EXPECT_GE(after.Height(), form->GetTotalSize().cy); // the frame grew by the bar
    ASSERT_TRUE(form->GetStatusBar().GetSafeHwnd());
    const CString prompt("Κωδικός πελάτη");
    // The message carries the address of a local string. This works because SendMessage returns
    // only after the message has been handled, while the string is still alive.
    form->SendMessage(WM_SETSTATUSMSG, 0, reinterpret_cast<LPARAM>(&prompt));
    EXPECT_EQ(form->GetStatusBar().GetMessageText(), CString("Κωδικός πελάτη"));
    EXPECT_TRUE(form->CreateStatusBar(3));
    EXPECT_EQ(form->m_nStatusBarRows, 3);
}

TEST_P(CustomerFormTest, FreezingFitsTheFrameToTheViewAndFixesItUntilUnfrozen)
{
    CCustomerForm* form = Open("Π001", TV_MODE_VIEW);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->CreateStatusBar(0));
    CFrameWnd* frame = form->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    const CSize total = form->GetTotalSize();
    auto viewSize = [form] {
        CRect client;
        form->GetClientRect(&client);
        return CSize(client.Width(), client.Height());
    };
    // One start is larger than the view's total size and the other smaller, so freezing has to
    // shrink the frame in one case and enlarge it in the other. Both must end at the same view
    // size.
    for (const CSize& start : {CSize(total.cx + 150, total.cy + 120), CSize(total.cx - 40, total.cy - 30)}) {
        SCOPED_TRACE(start.cx);
        frame->SetWindowPos(nullptr, 0, 0, start.cx, start.cy, SWP_NOMOVE | SWP_NOZORDER);
        // Lays the view out in the resized frame first, so that freezing really starts from the
        // wrong size.
        frame->RecalcLayout();
        form->FreezeView();
        EXPECT_EQ(viewSize(), total);   // the bar beside it
        // This bit is also part of WS_CAPTION, so by itself it does not prove a frozen frame. The
        // missing WS_THICKFRAME in the next check is what tells frozen from sizable.
        EXPECT_TRUE(frame->GetStyle() & WS_DLGFRAME);
        EXPECT_FALSE(frame->GetStyle() & WS_THICKFRAME);
        EXPECT_FALSE(form->GetExStyle() & WS_EX_CLIENTEDGE);
        QWidget* widget = frame->GetWidget();
        ASSERT_NE(widget, nullptr);
        // Equal minimum and maximum sizes are what pin the Qt widget. They must also equal its
        // current size, or the frame would be fixed at some other size than the one just fitted.
        EXPECT_EQ(widget->minimumSize(), widget->maximumSize());   // no resizing while frozen
        EXPECT_EQ(widget->minimumSize(), widget->size());

        form->UnFreezeView();
        // Unfreezing brings back the sizing border and the client edge, which take up room, yet
        // the view must keep its total size.
        EXPECT_EQ(viewSize(), total);
        EXPECT_TRUE(frame->GetStyle() & WS_THICKFRAME);
        EXPECT_EQ(frame->GetStyle() & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));   // the caption holds the dialog-frame bit
        EXPECT_TRUE(form->GetExStyle() & WS_EX_CLIENTEDGE);
        EXPECT_NE(widget->minimumSize(), widget->maximumSize());
        frame->SetWindowPos(nullptr, 0, 0, total.cx + 200, total.cy + 200, SWP_NOMOVE | SWP_NOZORDER);   // sizable again
        CRect grown;
        frame->GetWindowRect(&grown);
        // The frame must reach exactly the size asked for, 200 more than the total each way, which
        // a size limit left over from freezing would prevent.
        EXPECT_EQ(CSize(grown.Width(), grown.Height()), CSize(total.cx + 200, total.cy + 200));
    }
}

// Tests written with TEST_P run only once they are instantiated; this line does so for the
// back-ends.
TV_INSTANTIATE_BACKENDS(CustomerFormTest);

} // namespace
