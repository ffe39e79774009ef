// Saved screen criteria on both back-ends: a criteria form integrated by its class, its values
// saved under a description for two users, listed, restored, replaced and deleted; a failing
// save that leaves nothing behind.
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/controls/XInputBox.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/cards/TabDlg.h"
#include "tvframelib/cards/ScreenSerializer.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/MsgBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// These IDs are stored with each saved line as DLG_CTRL_ID, and loading uses them to find the
// control again.
constexpr UINT kNameId = 11;
constexpr UINT kAreaId = 12;
constexpr UINT kOnlyOpenId = 13;
constexpr UINT kNoteId = 14;

// A small criteria form with a text, a combo, a check box and a note, and a session that points at
// the test's own databases. The session members are static, so they are kept here and put back in
// TearDown.
class ScreenCriteria : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        tv::test::FrameworkDbTest::SetUp();
        if (IsSkipped())
            return;
        // A window is integrated only if its class name and flag have a row in this table.
        ExecCompany("INSERT INTO dbo.TV_CLASSES (CLASS_NAME, CLASS_FLAG) VALUES ('CCritForm', 'A')");
        savedConnection = CTVSession::m_ptrConnection;
        savedUser = CTVSession::m_strUserName;
        savedRoot = CTVSession::m_strRootConnection;
        CTVSession::m_strRootConnection = RootConnectionString();
        CTVSession::m_ptrConnection = CompanyConnection();
        CTVSession::m_strUserName = "admin";

        form.CreateEx(0, u"", u"Κριτήρια πελατών", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 200, nullptr, nullptr);
        // The creation order is also the order of the control tree, so name, area, check box and
        // note get the line numbers 1 to 4.
        name.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 32), &form, kNameId);
        area.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 40, 200, 140), &form, kAreaId);
        for (const char* a : {"Αττική", "Μακεδονία", "Κρήτη"})
            area.AddString(CString(a));
        area.SetCurSel(0);
        onlyOpen.Create(u"Μόνο ανοιχτές", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 70, 200, 92), &form, kOnlyOpenId);
        note.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 100, 200, 122), &form, kNoteId);
        // Together with combo index 0, the cleared check box and the empty note, this is the state
        // that IntegrateWindow takes as the first values. Save later stores only what differs from
        // them.
        name.SetWindowText(u"Παπ");
    }
    void TearDown() override
    {
        if (form.GetSafeHwnd())
            form.DestroyWindow();
        CTVSession::m_ptrConnection = savedConnection;
        CTVSession::m_strUserName = savedUser;
        CTVSession::m_strRootConnection = savedRoot;
        tv::test::FrameworkDbTest::TearDown();
    }

    // Answers the description box with `description` (null: cancel).
    static std::unique_ptr<tv::test::ModalScript> Describe(const char* description)
    {
        // Returned as a pointer so that a test can end one script and install the next. The
        // description is kept as a bare pointer, so the text must outlive the script, as the
        // literals used here do.
        return std::make_unique<tv::test::ModalScript>([description](CDialog* d) {
            auto* box = dynamic_cast<CXInputBox*>(d);
            ASSERT_NE(box, nullptr);
            if (!description) {
                d->EndDialog(IDCANCEL);
                return;
            }
            box->m_edText.SetWindowText(CString(description));
            d->SendMessage(WM_COMMAND, IDOK, 0);
        });
    }
    // The form as one text: name, combo index, check state and note. At the start it reads
    // "Παπ|0|0|".
    std::string Values()
    {
        CString n, o;
        name.GetWindowText(n);
        note.GetWindowText(o);
        return n.toStdString() + "|" + std::to_string(area.GetCurSel()) + "|" + std::to_string(onlyOpen.GetCheck()) + "|" +
               o.toStdString();
    }
    // The lines of a set as "AA:DEPTH:ID=VAL" texts.
    std::string Lines(long head)
    {
        // Sorted by AA so that the result can be compared as one text.
        _RecordsetPtr rs = CompanyConnection()->Execute(
            _bstr_t(QStringLiteral("SELECT AA, DEPTH, DLG_CTRL_ID, VAL FROM dbo.TV_CRIT_LINES WHERE RN_CRIT_HEAD = %1 ORDER BY AA").arg(head)),
            nullptr, adCmdText);
        std::string out;
        for (; !rs->GetEOF(); rs->MoveNext()) {
            // The columns have different types, so each value is converted to text before it is
            // joined.
            auto text = [&](long i) {
                _variant_t v = rs->GetFields()->ItemAt(i)->GetValue(), t;
                t.ChangeType(VT_BSTR, &v);
                return QString(t.BstrText()).toStdString();
            };
            out += (out.empty() ? "" : " ") + text(0) + ":" + text(1) + ":" + text(2) + "=" + text(3);
        }
        return out;
    }

    CWnd form;
    CEdit name;
    CComboBox area;
    CButton onlyOpen;
    CEdit note;
    _ConnectionPtr savedConnection;
    CString savedUser;
    CString savedRoot;
};

TEST_P(ScreenCriteria, OnlyAWindowWhoseClassHasARowIsIntegrated)
{
    // Both the flag and the name have to match: the row is stored with A, so B finds nothing, and
    // neither does a class without a row. The third name contains quotes and is compared as one
    // plain text, which no row has.
    EXPECT_EQ(CScreenSerializer::IntegrateWindow(&form, CString("CCritForm"), CString("B")), nullptr);
    EXPECT_EQ(CScreenSerializer::IntegrateWindow(&form, CString("CMDIDialog"), CString("A")), nullptr);
    EXPECT_EQ(CScreenSerializer::IntegrateWindow(&form, CString("CCritForm' OR '1'='1"), CString("A")), nullptr);
    CScreenSerializer* serializer = CScreenSerializer::IntegrateWindow(&form, CString("CCritForm"), CString("A"));
    ASSERT_NE(serializer, nullptr);
    EXPECT_GT(serializer->GetClassID(), 0);
    std::string tree;
    // Walks only the first level of the tree, which is enough for a form whose controls are not
    // nested. Each entry is depth, control ID and current value.
    for (const _ctrlinfo* n = serializer->GetTree()->pChild; n; n = n->pNext)
        tree += std::to_string(n->nDepth) + ":" + std::to_string(n->nCtrlID) + "=" + n->strVal.toStdString() + " ";
    EXPECT_EQ(tree, "1:11=Παπ 1:12=0 1:13=0 1:14= ");
}

// Saves one set for each of two users, loads both, replaces one and deletes it. The sets are
// compared with the values at integration and not with each other.
TEST_P(ScreenCriteria, SetsOfTwoUsersAreSavedListedRestoredAndDeleted)
{
    CScreenSerializer* serializer = CScreenSerializer::IntegrateWindow(&form, CString("CCritForm"), CString("A"));
    ASSERT_NE(serializer, nullptr);

    // admin: a new name and the check box; the combo and the note stay as they were.
    name.SetWindowText(u"Γεωργ'ίου");
    onlyOpen.SetCheck(1);
    // Installed before Save, because the description box opens inside that call.
    auto box = Describe("Ανοιχτές Γεωργίου");
    ASSERT_TRUE(serializer->Save(TRUE));
    const long first = serializer->GetCritHead();
    // AA is the control's place in the tree and not a running count: the unchanged controls 2 and
    // 4 leave gaps. The quote in the name is stored as typed.
    EXPECT_EQ(Lines(first), "1:1:11=Γεωργ'ίου 3:1:13=1");

    // μαρία: another area, the rest back to the start.
    CTVSession::m_strUserName = "μαρία";
    name.SetWindowText(u"Παπ");
    onlyOpen.SetCheck(0);
    area.SetCurSel(2);
    // The old script is released first. A plain assignment would build the new one while the old
    // one still existed.
    box.reset();
    box = Describe("Κρήτη");
    ASSERT_TRUE(serializer->Save(TRUE));
    const long second = serializer->GetCritHead();
    EXPECT_NE(first, second);
    // The name and the check box are back at their first values and give no lines, although they
    // differ from the set saved before.
    EXPECT_EQ(Lines(second), "2:1:12=2");
    EXPECT_EQ(QueryCompany(QStringLiteral("SELECT COUNT(*) FROM dbo.TV_CRIT_HEAD WHERE RN_CLASSES = %1").arg(serializer->GetClassID())),
              QStringLiteral("2"));
    EXPECT_EQ(QueryCompany(QStringLiteral("SELECT UserName FROM dbo.TV_CRIT_HEAD WHERE RN_CRIT_HEAD = %1").arg(first)), QStringLiteral("admin"));
    EXPECT_EQ(QueryCompany(QStringLiteral("SELECT UserName FROM dbo.TV_CRIT_HEAD WHERE RN_CRIT_HEAD = %1").arg(second)), QStringLiteral("μαρία"));

    // Neither set has a line for the note, so this text must disappear when one is loaded.
    note.SetWindowText(u"σημείωση");
    // The session user is μαρία by now, and admin's set can still be loaded. GetCritUser then
    // names the owner of the set and not the current user.
    ASSERT_TRUE(serializer->Load(first));
    EXPECT_EQ(Values(), "Γεωργ'ίου|0|1|") << "unsaved controls go back to their first values";
    EXPECT_EQ(serializer->GetCritDescr().toStdString(), "Ανοιχτές Γεωργίου");
    EXPECT_EQ(serializer->GetCritUser().toStdString(), "admin");
    ASSERT_TRUE(serializer->Load(second));
    EXPECT_EQ(Values(), "Παπ|2|0|");

    // A plain save replaces the loaded set's lines without asking.
    note.SetWindowText(u"νέα");
    box.reset();
    // This script would cancel the description box if it opened, and the zero runs below show that
    // it never does.
    box = Describe(nullptr);
    ASSERT_TRUE(serializer->Save(FALSE));
    EXPECT_EQ(box->Runs(), 0);
    EXPECT_EQ(serializer->GetCritHead(), second);
    // The area's line is written again and the note joins as number 4, under the same head as
    // before.
    EXPECT_EQ(Lines(second), "2:1:12=2 4:1:14=νέα");

    // Static, so it needs only the head's number. The serializer still exists, and its next Load
    // of that number has to fail.
    ASSERT_TRUE(CScreenSerializer::Delete(second));
    EXPECT_EQ(Lines(second), "");
    name.SetWindowText(u"άλλο");
    EXPECT_FALSE(serializer->Load(second)) << "a set that is gone cannot be loaded";
    EXPECT_EQ(Values(), "άλλο|2|0|νέα") << "and nothing changed";
}

TEST_P(ScreenCriteria, ACancelledOrFailedSaveLeavesNothing)
{
    CScreenSerializer* serializer = CScreenSerializer::IntegrateWindow(&form, CString("CCritForm"), CString("A"));
    ASSERT_NE(serializer, nullptr);
    // Longer than a line can hold: of the 8000 letters 7599 are found in the table further down.
    name.SetWindowText(CString(QString(8000, u'Α')));
    auto box = Describe(nullptr);
    EXPECT_FALSE(serializer->Save(TRUE));
    EXPECT_EQ(QueryCompany(QStringLiteral("SELECT COUNT(*) FROM dbo.TV_CRIT_HEAD")), QStringLiteral("0"));

    box.reset();
    box = Describe("");
    ASSERT_TRUE(serializer->Save(TRUE)) << "an empty description takes the default one";
    const long head = serializer->GetCritHead();
    // The default description starts with the form's caption.
    EXPECT_TRUE(static_cast<const QString&>(serializer->GetCritDescr()).startsWith(QStringLiteral("Κριτήρια πελατών - ")));
    EXPECT_EQ(QueryCompany(QStringLiteral("SELECT VAL FROM dbo.TV_CRIT_LINES WHERE RN_CRIT_HEAD = %1").arg(head)).size(), 7599);

    // The header can still be inserted but its lines cannot, so the save fails halfway. The count
    // of 1 further down is the set saved before.
    ExecCompany("DROP TABLE dbo.TV_CRIT_LINES");
    box.reset();
    box = Describe("χωρίς γραμμές");
    EXPECT_FALSE(serializer->Save(TRUE));
    EXPECT_EQ(QueryCompany(QStringLiteral("SELECT COUNT(*) FROM dbo.TV_CRIT_HEAD")), QStringLiteral("1")) << "the header was rolled back";
    // The failed save also drops the head that the serializer held from the successful one.
    EXPECT_EQ(serializer->GetCritHead(), 0);
}

// Numbers and dates are stored in a fixed text form that does not depend on the mask, and have to
// return through the mask when loaded.
TEST_P(ScreenCriteria, NumbersAndDatesOfMaskedEditsComeBack)
{
    constexpr UINT kAmountId = 21;
    constexpr UINT kDateId = 22;
    CWnd sheet;
    sheet.CreateEx(0, u"", u"Κριτήρια τιμολογίων", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 120, nullptr, nullptr);
    CXEdit amount;
    CXEdit date;
    amount.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 150, 32), &sheet, kAmountId);
    amount.SetMask("@E999,999.99");
    date.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 40, 150, 62), &sheet, kDateId);
    date.SetCentury(TRUE);
    date.SetMask("@D");
    // Set before the integration, so this date is the field's first value and the one it falls
    // back to at the end.
    date.SetWindowText(u"01/02/2026");
    CScreenSerializer* serializer = CScreenSerializer::IntegrateWindow(&sheet, CString("CCritForm"), CString("A"));
    ASSERT_NE(serializer, nullptr);
    auto shownDate = [&] {
        CString text;
        date.GetWindowText(text);
        return text.toStdString();
    };

    amount.SetNumber(1234.5);
    date.SetWindowText(u"15/03/2009");
    auto box = Describe("Μάρτιος 2009");
    ASSERT_TRUE(serializer->Save(TRUE));
    const long head = serializer->GetCritHead();
    // The number is stored with six decimals, and the date as year, month and day with a time:
    // 15/03/2009 becomes 2009-03-15 00:00:00.
    EXPECT_EQ(Lines(head), "1:1:21=1234.500000 2:1:22=2009-03-15 00:00:00");

    // Both fields get other values, so that the expected ones can only come from Load.
    amount.SetNumber(7);
    date.SetWindowText(u"20/04/2010");
    ASSERT_TRUE(serializer->Load(head));
    EXPECT_DOUBLE_EQ(amount.GetNumber(), 1234.5);
    EXPECT_EQ(shownDate(), "15/03/2009");

    // A stored date without its time part; then a set without the date, which goes back to
    // the value the field had when the window was integrated.
    ExecCompany(QStringLiteral("UPDATE dbo.TV_CRIT_LINES SET VAL = '2011-05-06' WHERE RN_CRIT_HEAD = %1 AND DLG_CTRL_ID = 22").arg(head));
    ASSERT_TRUE(serializer->Load(head));
    // The stored 2011-05-06 shows as day, month and year, 06/05/2011.
    EXPECT_EQ(shownDate(), "06/05/2011");
    ExecCompany(QStringLiteral("DELETE FROM dbo.TV_CRIT_LINES WHERE RN_CRIT_HEAD = %1 AND DLG_CTRL_ID = 22").arg(head));
    amount.SetNumber(0);
    ASSERT_TRUE(serializer->Load(head));
    // The amount still has its line and is restored from it, while the date beside it has none.
    EXPECT_DOUBLE_EQ(amount.GetNumber(), 1234.5);
    EXPECT_EQ(shownDate(), "01/02/2026");
    // The sheet belongs to this test alone; TearDown destroys only the fixture's form.
    sheet.DestroyWindow();
}

// A record page whose last field, when left forwards, wraps round to the card's first tab.
class WrappingPage : public CTabPageDlg {
public:
    using CTabPageDlg::CTabPageDlg;
    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override
    {
        // Control 41 is the only field of this page that moves the tab, and only when left
        // forwards from a page that belongs to a card.
        if (forward && control && control->GetDlgCtrlID() == 41 && m_pOwnerCard)
            m_pOwnerCard->SelectTab(0);
        return CTabPageDlg::CtrlLostFocus(control, forward);
    }
};

// A tab card of two record pages, each on its own template.
class CritCard : public CTabDlg {
public:
    explicit CritCard(_ConnectionPtr connection) : CTabDlg(9101, nullptr, 9110)
    {
        // Connection, mode and rights are set in the constructor, before Create starts the dialog.
        m_pConnection = std::move(connection);
        m_nDlgMode = TV_MODE_MODIFY;
        m_bCheckRights = FALSE;
    }
    BOOL OnInitDialog() override
    {
        if (!CTabDlg::OnInitDialog())
            return FALSE;
        // The base must have initialised first, as the pages go into its tab control. The first
        // tab is selected last, when both pages have been added.
        first = new CTabPageDlg(9102);
        second = new WrappingPage(9103);
        InitTabDlg(first, nullptr, CString("Γενικά"), 1);
        InitTabDlg(second, nullptr, CString("Λοιπά"), 2);
        SelectFirstTab(TRUE, FALSE, TRUE);
        return TRUE;
    }
    CTabPageDlg* first = nullptr;  // owned by the card
    CTabPageDlg* second = nullptr;
};

TEST_P(ScreenCriteria, TabCardPagesAreSavedAndTheCurrentTabStays)
{
    QString error;
    // The card and its pages use the templates 9101 to 9103 from this script, so it is loaded
    // before the card is created.
    ASSERT_TRUE(tv::test::LoadResourceScript(qEnvironmentVariable("TV_TEST_DATA") + "/CriteriaCard.rc", &error))
        << error.toStdString();
    ExecCompany("INSERT INTO dbo.TV_CLASSES (CLASS_NAME, CLASS_FLAG) VALUES ('CCritCard', 'K')");
    CritCard card(CompanyConnection());
    ASSERT_TRUE(card.Create(9101, nullptr));
    card.ShowWindow(SW_SHOW);
    // A page is initialised when it is first shown. This makes sure that the check after the
    // integration proves something.
    ASSERT_FALSE(card.second->m_bInitialised) << "the second page was never shown";

    CScreenSerializer* serializer = CScreenSerializer::IntegrateWindow(&card, CString("CCritCard"), CString("K"));
    ASSERT_NE(serializer, nullptr);
    EXPECT_TRUE(card.second->m_bInitialised) << "every page was opened for the control tree";
    EXPECT_EQ(card.GetCurSelOfTab(), 0) << "the user's tab is current again";

    card.first->SetDlgItemText(31, CString("Αθήνα"));
    card.first->CheckDlgButton(32, 1);
    card.second->SetDlgItemText(41, CString("επείγον"));
    auto box = Describe("Επείγουσες Αθήνας");
    ASSERT_TRUE(serializer->Save(TRUE));
    const long head = serializer->GetCritHead();
    // The depth shows the nesting: 1 is the tab control, 2 a tab with its index and caption, 3 a
    // field on that page. The tab lines are saved although nothing about them changed, whereas on
    // the plain form only changed controls give a line.
    EXPECT_EQ(Lines(head), "1:1:9110= 2:2:0=Γενικά 3:3:31=Αθήνα 4:3:32=1 5:2:1=Λοιπά 6:3:41=επείγον");

    card.first->SetDlgItemText(31, CString("Πάτρα"));
    card.first->CheckDlgButton(32, 0);
    card.second->SetDlgItemText(41, CString());
    card.SelectTab(1);
    // The focus is put in the field that wraps to the first tab when left. Loading writes that
    // same field, so tab and focus both have to be put back afterwards.
    card.second->GetDlgItem(41)->SetFocus();
    ASSERT_TRUE(serializer->Load(head));
    CString city, note;
    card.first->GetDlgItemText(31, city);
    card.second->GetDlgItemText(41, note);
    EXPECT_EQ(city.toStdString() + "|" + std::to_string(card.first->IsDlgButtonChecked(32)) + "|" + note.toStdString(),
              "Αθήνα|1|επείγον");
    EXPECT_EQ(card.GetCurSelOfTab(), 1) << "the tab the user was on, though a written field moved on";
    EXPECT_EQ(CWnd::GetFocus(), card.second->GetDlgItem(41));
    // Destroyed while the card object still exists, since it is a local variable of this test.
    card.DestroyWindow();
}

TV_INSTANTIATE_BACKENDS(ScreenCriteria);

// Static conversions, tested without a window or a database.
TEST(ScreenCriteriaValues, TextsTurnBackIntoNumbersAndDates)
{
    EXPECT_DOUBLE_EQ(CScreenSerializer::ValueNumber(CString("12.500000")), 12.5);
    // A text that is no number gives 0 instead of an error.
    EXPECT_DOUBLE_EQ(CScreenSerializer::ValueNumber(CString("όχι")), 0.0);
    const SYSTEMTIME full = CScreenSerializer::ValueDate(CString("2026-12-15 14:05:09"));
    EXPECT_EQ(std::vector<int>({full.wYear, full.wMonth, full.wDay, full.wHour, full.wMinute, full.wSecond}),
              std::vector<int>({2026, 12, 15, 14, 5, 9}));
    // Without a time part the hour is 0.
    const SYSTEMTIME dateOnly = CScreenSerializer::ValueDate(CString("2026-02-01"));
    EXPECT_EQ(std::vector<int>({dateOnly.wYear, dateOnly.wMonth, dateOnly.wDay, dateOnly.wHour}), std::vector<int>({2026, 2, 1, 0}));
    // A text that is no date is recognised by its year of 0.
    EXPECT_EQ(CScreenSerializer::ValueDate(CString("χθες")).wYear, 0);
}

} // namespace

namespace {

// A suite of its own on the same form and session. Deriving the fixture does not run the
// ScreenCriteria tests again.
class CriteriaList : public ScreenCriteria {};

TEST_P(CriteriaList, TheCommandsSaveAndTheListChoosesAndDeletes)
{
    // Integrating the form is also what makes it answer the criteria commands, which are sent to
    // the form below and not to the serializer.
    CScreenSerializer* serializer = CScreenSerializer::IntegrateWindow(&form, CString("CCritForm"), CString("A"));
    ASSERT_NE(serializer, nullptr);
    struct Saved {
        const char* user;
        const char* name;
        const char* description;
    };
    for (const Saved& s : {Saved{"admin", "Άλφα", "Πρώτα"}, Saved{"μαρία", "Βήτα", "Δεύτερα"}}) {
        // The session user at the time of saving becomes the owner shown in the list.
        CTVSession::m_strUserName = s.user;
        name.SetWindowText(CString(s.name));
        auto box = Describe(s.description);
        form.SendMessage(WM_COMMAND, ID_CRIT_SAVEAS, 0);
        EXPECT_EQ(box->Runs(), 1);
    }
    ASSERT_EQ(QueryCompany(QStringLiteral("SELECT COUNT(*) FROM dbo.TV_CRIT_HEAD")), QStringLiteral("2"));

    // The list shows both users' sets; the first row is chosen and loaded.
    std::vector<std::string> shown;
    // Neither set contains this name, so it can only go away if the chosen set is really loaded.
    name.SetWindowText(u"κάτι");
    {
        tv::test::ModalScript list([&](CDialog* d) {
            auto* dlg = dynamic_cast<CCmDlCritHead*>(d);
            ASSERT_NE(dlg, nullptr);
            CString caption;
            dlg->GetWindowText(caption);
            EXPECT_EQ(caption.toStdString(), "ΑΠΟΘΗΚΕΥΜΕΝΑ ΚΡΙΤΗΡΙΑ");
            for (int i = 0; i < dlg->m_Grid.GetItemCount(); ++i)
                shown.push_back(dlg->m_Grid.GetItemFieldText(i, CString("CRIT_DESCR")).toStdString() + "/" +
                                dlg->m_Grid.GetItemFieldText(i, CString("USERNAME")).toStdString());
            // The order of the rows is not fixed, so row 0 may be either set. For that reason the
            // rows are sorted before the comparison, and the loaded name may be Άλφα or Βήτα as
            // long as its description matches.
            dlg->m_Grid.SetFocusedItem(0, TRUE, TRUE);
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        });
        form.SendMessage(WM_COMMAND, ID_CRIT_BROWSE, 0);
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"Δεύτερα/μαρία", "Πρώτα/admin"}));
    CString loaded;
    name.GetWindowText(loaded);
    EXPECT_TRUE(loaded == CString("Άλφα") || loaded == CString("Βήτα"));
    EXPECT_EQ(serializer->GetCritDescr().toStdString(), loaded == CString("Άλφα") ? "Πρώτα" : "Δεύτερα");

    // Delete in the list, answered No and then Yes.
    for (int answer : {IDNO, IDYES}) {
        // The responder answers the confirmation that the delete command raises. It stays
        // installed beyond this block, so it is cleared at the end of each pass.
        tv::SetMessageBoxResponder([answer](const tv::MessageBoxRequest& r) {
            EXPECT_EQ(r.text.toStdString(), "Ειστε βέβαιος για την ΔΙΑΓΡΑΦΗ;");
            return answer;
        });
        // Deletes and then cancels, so Browse returns FALSE in both passes even though the second
        // one removes a set.
        tv::test::ModalScript list([](CDialog* d) {
            d->SendMessage(WM_COMMAND, ID_TARVO_DELETE, 0);
            d->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_FALSE(serializer->Browse());
        tv::SetMessageBoxResponder({});
        // No leaves both sets and Yes leaves one. No has to come first, as the second pass relies
        // on both still being there.
        EXPECT_EQ(QueryCompany(QStringLiteral("SELECT COUNT(*) FROM dbo.TV_CRIT_HEAD")), QString::fromLatin1(answer == IDYES ? "1" : "2"));
    }
}

// The derived suite needs its own instantiation; the one for ScreenCriteria does not cover it.
TV_INSTANTIATE_BACKENDS(CriteriaList);

} // namespace
