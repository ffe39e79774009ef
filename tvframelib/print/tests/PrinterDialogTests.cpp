// The printer-definition editor driven as a user does: codes typed as decimal numbers and
// stored as bytes, the new code's checks, view mode and deleting a printer in use.
#include "tvframelib/print/AvailEkt.h"
#include "tvframelib/print/CmAskDate.h"
#include "tvframelib/print/CmDkAriAntigr.h"
#include "tvframelib/print/DlgEktRythm.h"
#include "tvframelib/print/DlgEktipotes.h"
#include "tvframelib/controls/XToolBar.h"
#include "platform/mfc/Menu.h"
#include "tvframelib/print/EktForm.h"
#include "tvframelib/print/PrinterResource.h"
#include "tvframelib/print/PrtSetup.h"

#include "PrinterDbSupport.h"
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/core/GRDate.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/Clock.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Starts each test with two definitions: EPSON, which a user is linked to, and OKI, which nobody
// uses. The delete test depends on that difference.
class PrinterEditor : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        // The base may have skipped the test or failed; then there may be no database to write to,
        // and the base's return does not end this method.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_root = RootConnection();
        tv::test::InsertPrinter(m_root, {"EPSON", "Epson LQ-590", "\x1b@", "\x0f", {}, {}});
        tv::test::InsertPrinter(m_root, {"OKI", "Oki", {}, {}, {}, {}});
        tv::test::LinkUser(m_root, "μαρία", "EPSON", "LPT1:");
    }
    void TearDown() override
    {
        // Stored fills this static array, so it is emptied before the next test.
        CTVSession::m_saPrtSetup.RemoveAll();
        FrameworkDbTest::TearDown();
    }
    // Shows the editor in the given mode and runs the script while DoModal is active. The tests
    // use mode 1 for a new definition, 2 for deleting, 4 for editing and 8 for viewing.
    void Run(int mode, const char* code, const std::function<void(CDlgEktRythm*)>& script)
    {
        CDlgEktRythm dialog;
        dialog.m_pConnection = m_root;
        dialog.m_nDlgMode = mode;
        dialog.m_strKppPrn = code;
        tv::test::ModalScript modal([&](CDialog* d) {
            script(static_cast<CDlgEktRythm*>(d));
            // Closes the dialog whatever the script did. A failed assertion in the script returns
            // from the script only, so this line is still reached and DoModal cannot hang.
            d->EndDialog(IDCANCEL);
        });
        dialog.DoModal();
    }
    static CString Text(CDlgEktRythm* d, UINT id) { return d->GetEditText(int(id)); }
    static void Type(CDlgEktRythm* d, UINT id, const char* text) { d->GetDlgItem(int(id))->SetWindowText(CString(text)); }
    // The stored definition, through the session's loader.
    PRTSETUP_REC Stored(const char* code)
    {
        // Loads the session's array from the database again on every call, so a definition saved a
        // moment ago is in it. The second object then finds the record in that array by its code.
        CPrtSetup loader;
        loader.SetConnectionPtr(m_root);
        loader.InitArrayPrtSetup();
        CPrtSetup setup;
        setup.GetPrnName(CString(code));
        return setup.GetCurrent();
    }

    _ConnectionPtr m_root;
};

TEST_P(PrinterEditor, NewDefinitionIsCheckedAndStoredAsBytes)
{
    tv::test::MessageBoxAnswers boxes;
    Run(1, "", [&](CDlgEktRythm* d) {
        CWnd* code = d->GetDlgItem(IDC_RYTHM_KPP_PRN);
        const struct {
            const char* typed;
            BOOL accepted;
            const char* message;
        } codes[] = {{"", FALSE, "Πρέπει να δώσετε κωδικό εκτυπωτή.."}, {"epson", FALSE, "O κωδικός Υπάρχει.."}, {"LQ", TRUE, nullptr}};
        // The order counts: "LQ" comes last, so it is still in the edit when the record is saved.
        // "epson" is refused because of the stored EPSON, so the check ignores case.
        for (const auto& c : codes) {
            // Counting from here shows that each refusal brings exactly one new message, whatever
            // the earlier rows have shown.
            const size_t before = boxes.Count();
            Type(d, IDC_RYTHM_KPP_PRN, c.typed);
            EXPECT_EQ(d->CtrlLostFocus(code, TRUE), c.accepted) << c.typed;
            if (c.message) {
                ASSERT_EQ(boxes.Count(), before + 1) << c.typed;
                EXPECT_EQ(QString(boxes.Shown().back().text), QString(c.message));
            }
        }
        EXPECT_TRUE(d->CtrlLostFocus(code, FALSE)) << "going back is never refused";
        Type(d, IDC_RYTHM_ONO_EKT, "Epson LQ");
        // Decimal numbers separated by commas, one for each byte: 27 is 0x1b and 64 is 0x40. The
        // space at the end adds nothing.
        Type(d, IDC_RYTHM_SETUP, "27,64 ");
        // Negative numbers and numbers above 127 both fit in a byte: -1 is stored as 0xff and 200
        // as 0xc8.
        Type(d, IDC_RYTHM_COM_ON, "-1,200");
        EXPECT_TRUE(d->UpdateRecord());
    });
    // Read from the database after the dialog has closed, so this checks what was stored and not
    // what the edits showed.
    const PRTSETUP_REC rec = Stored("LQ");
    EXPECT_EQ(rec.ONO_EKT, CString("Epson LQ"));
    EXPECT_EQ(ToAnsi(rec.SETUP), QByteArray("\x1b\x40"));
    EXPECT_EQ(ToAnsi(rec.COM_ON), QByteArray("\xff\xc8"));
    EXPECT_TRUE(rec.RESET_FLAG.IsEmpty()) << "an empty edit stores nothing";
}

TEST_P(PrinterEditor, EditShowsDecimalCodesAndSavesThemBackUnchanged)
{
    // The length is given because the second byte is zero; without it the array would end after
    // 0x1b.
    tv::test::InsertPrinter(m_root, {"HI", "high bytes", QByteArray("\x1b\x00\xe1", 3), "\x0f", "\x1bj", {}});
    Run(4, "HI", [&](CDlgEktRythm* d) {
        EXPECT_FALSE(d->GetDlgItem(IDC_RYTHM_KPP_PRN)->IsWindowEnabled()) << "the code cannot change";
        // Bytes are shown as signed numbers: 0xe1 is 225, and 225 - 256 = -31. The zero byte in
        // the middle is shown as 0 and does not end the list.
        EXPECT_EQ(Text(d, IDC_RYTHM_SETUP), CString("27,0,-31"));
        EXPECT_EQ(Text(d, IDC_RYTHM_COM_ON), CString("15"));
        EXPECT_EQ(Text(d, IDC_RYTHM_BAC_LIN), CString("27,106"));
        // Saves without any typing, so the edits' own text is turned back into bytes and -31 must
        // become 0xe1 again.
        EXPECT_TRUE(d->UpdateRecord());
    });
    EXPECT_EQ(ToAnsi(Stored("HI").SETUP), QByteArray("\x1b\x00\xe1", 3));

    // Mode 8 is for viewing: the other fields are disabled as well, not only the code as in mode
    // 4.
    Run(8, "HI", [&](CDlgEktRythm* d) {
        for (UINT id : {UINT(IDC_RYTHM_KPP_PRN), UINT(IDC_RYTHM_ONO_EKT), UINT(IDC_RYTHM_SETUP), UINT(IDC_RYTHM_RESET_FLAG)})
            EXPECT_FALSE(d->GetDlgItem(int(id))->IsWindowEnabled()) << id;
    });
}

TEST_P(PrinterEditor, APrinterInUseIsNotDeleted)
{
    tv::test::MessageBoxAnswers boxes;
    Run(2, "EPSON", [&](CDlgEktRythm* d) {
        // EPSON is linked to a user, so the delete is refused with one message, and the count
        // below shows that its row is still there.
        EXPECT_FALSE(d->DeleteRecord());
        // Asserted, since back() on the next line needs at least one recorded box.
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_TRUE(QString(boxes.Shown().back().text).startsWith("Δεν μπορει να διαγραφή"));
    });
    EXPECT_EQ(QueryRoot("SELECT COUNT(*) FROM dbo.PRTSETUP WHERE KPP_PRN = 'EPSON'"), QString("1"));
    // OKI has no user, so the same call succeeds and removes the row.
    Run(2, "OKI", [&](CDlgEktRythm* d) { EXPECT_TRUE(d->DeleteRecord()); });
    EXPECT_EQ(QueryRoot("SELECT COUNT(*) FROM dbo.PRTSETUP WHERE KPP_PRN = 'OKI'"), QString("0"));
}

// TEST_P tests run only for the parameters given here, so each fixture in this file needs a line
// like this one.
TV_INSTANTIATE_BACKENDS(PrinterEditor);

} // namespace

namespace {

// Sets up the three cases of choosing a printer: μαρία has two, admin has one, and any other name
// has none.
class PrinterChoice : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_root = RootConnection();
        tv::test::InsertPrinter(m_root, {"EPSON", "Epson LQ-590", {}, {}, {}, {}});
        tv::test::InsertPrinter(m_root, {"OKI", "Oki", {}, {}, {}, {}});
        tv::test::LinkUser(m_root, "μαρία", "EPSON", "LPT1:", 1);
        tv::test::LinkUser(m_root, "μαρία", "OKI", "\\\\server\\oki", 2);
        // The spaces around the path are there on purpose: the dialog has to trim them.
        tv::test::LinkUser(m_root, "admin", "OKI", "  LPT2:  ", 1);
        // The tests change the static user name, so it is kept here and put back in TearDown.
        m_savedUser = CTVSession::m_strUserName;
    }
    void TearDown() override
    {
        CTVSession::m_strUserName = m_savedUser;
        FrameworkDbTest::TearDown();
    }
    _ConnectionPtr m_root;
    CString m_savedUser;
};

TEST_P(PrinterChoice, TheUsersPrintersAreOfferedAndOneIsChosenAtOnce)
{
    const struct {
        const char* user;
        int pick;         // the row the user confirms; -1: none shown
        INT_PTR result;
        const char* code;
        const char* path;
        size_t boxes;
    } cases[] = {
        {"admin", -1, IDOK, "OKI", "LPT2:", 0},             // one printer: at once, path trimmed
        {"μαρία", 1, IDOK, "OKI", "\\\\server\\oki", 0},      // two: the user picks the second
        {"nobody", -1, IDCANCEL, "", "", 1},                 // none: message 5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        CTVSession::m_strUserName = c.user;
        // Made anew for each case, so its count starts at 0.
        tv::test::MessageBoxAnswers boxes;
        int shown = 0;
        // Runs only if the dialog really appears. With one printer or none DoModal returns without
        // showing it, and shown stays 0.
        tv::test::ModalScript modal([&](CDialog* d) {
            ++shown;
            auto* dialog = static_cast<CAvailEkt*>(d);
            // Valid for μαρία only, the one user in the table for whom the list is shown.
            EXPECT_EQ(dialog->m_List.GetItemCount(), 2);
            // Selects and focuses the row, as a click would, so that OnOK finds it as the current
            // one.
            dialog->m_List.SetItemState(c.pick, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            dialog->OnOK();
        });
        CAvailEkt dialog;
        dialog.m_pConnection = m_root;
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(shown, c.pick >= 0 ? 1 : 0);
        EXPECT_EQ(dialog.m_strKppPrn, CString(c.code));
        EXPECT_EQ(dialog.m_strPath, CString(c.path));
        EXPECT_EQ(boxes.Count(), c.boxes);
    }

    // The helper function goes the same way as the dialog: admin's only printer is taken without a
    // question and its path comes back trimmed.
    CTVSession::m_strUserName = "admin";
    CString path;
    EXPECT_TRUE(tv::print::ChooseAvailablePrinter(m_root, path));
    EXPECT_EQ(path, CString("LPT2:"));
}

TEST_P(PrinterChoice, PriorityModeFallsBackToTheRowsForEveryUser)
{
    // The row for every user: its USERNAME is empty. It belongs to the company and the code that
    // the dialog asks for below.
    ExecCompany("INSERT INTO dbo.DI_PP_FORMAT_SYNT (FL_PEL_PRO, KPP_KOD_ETA, PEL_PRO_CODE, USERNAME, KPP_PRN, PRIORITY, DESCR, PORT) "
             "VALUES ('1', 'ΦΑΡΜ01', 'Π001', '', 'EPSON', 3, 'Τιμολόγια', 'LPT1:')");
    // This row names admin and has the lower priority number, but it belongs to another company,
    // so it must not be chosen.
    ExecCompany("INSERT INTO dbo.DI_PP_FORMAT_SYNT (FL_PEL_PRO, KPP_KOD_ETA, PEL_PRO_CODE, USERNAME, KPP_PRN, PRIORITY, DESCR, PORT) "
             "VALUES ('1', 'ΦΑΡΜ02', 'Π001', 'admin', 'OKI', 1, 'Άλλη εταιρεία', 'LPT2:')");
    CTVSession::m_strUserName = "admin";
    // The priorities are a company's: the creator gives the company connection.
    CAvailEkt dialog;
    dialog.m_pConnection = CompanyConnection();
    dialog.m_bPriority = 1;
    dialog.m_strKodEta = "ΦΑΡΜ01";
    dialog.m_strPelProCode = "Π001";
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // admin is linked to OKI in the user table, so EPSON can only come from the priority rows.
    // With a single match the dialog is not shown, and the priority 3 comes from that row.
    EXPECT_EQ(dialog.m_strKppPrn, CString("EPSON"));
    EXPECT_EQ(dialog.m_nPriority, 3);
}

TV_INSTANTIATE_BACKENDS(PrinterChoice);

} // namespace

namespace {

class CopiesPrompt : public tv::test::FrameworkDbTest {};

TEST_P(CopiesPrompt, OpensWithOneAndAcceptsZeroOrMore)
{
    // typed is what goes into the edit, or null to leave the opening value; leaves is whether the
    // focus may move on. For -3 the prompt is cancelled in the end and the number of copies stays
    // 0.
    const struct {
        const char* typed;
        BOOL leaves;
        INT_PTR result;
        LONG copies;
    } cases[] = {{nullptr, TRUE, IDOK, 1}, {"0", TRUE, IDOK, 0}, {"12", TRUE, IDOK, 12}, {"-3", FALSE, IDCANCEL, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(as opened)");
        CCmDkAriAntigr prompt;
        prompt.m_pConnection = RootConnection();
        tv::test::ModalScript modal([&](CDialog* d) {
            auto* p = static_cast<CCmDkAriAntigr*>(d);
            EXPECT_EQ(p->GetEditText(IDC_ARI_ANTIGR).Trim(), CString("1"));
            if (c.typed)
                p->m_edCopies.SetWindowText(CString(c.typed));
            // Leaving the edit is what checks the number: 0 is accepted, a negative one is not.
            EXPECT_EQ(p->CtrlLostFocus(&p->m_edCopies, TRUE), c.leaves);
            // Closes the prompt for a valid number. After -3 it stays open with 1 in the edit, so
            // the script has to cancel it below.
            p->OnOK();
            if (c.result == IDCANCEL) {
                EXPECT_EQ(p->GetEditText(IDC_ARI_ANTIGR).Trim(), CString("1")) << "a negative number falls back to 1";
                p->EndDialog(IDCANCEL);
            }
        });
        EXPECT_EQ(prompt.DoModal(), c.result);
        EXPECT_EQ(prompt.m_nCopies, c.copies);
    }
}

TV_INSTANTIATE_BACKENDS(CopiesPrompt);

} // namespace

namespace {

// Takes over the users and printers of PrinterChoice. The tests of that fixture are not run again
// for this one.
class PresentationForm : public PrinterChoice {};

TEST_P(PresentationForm, TheMediumDecidesWhatIsAskedAndReturned)
{
    // code and path are what the form returns. Where no printer is asked for, they are the user's
    // first one: EPSON on LPT1: for μαρία.
    const struct {
        const char* user;
        int medium;
        const char* file;
        int printer;       // the printer combo's choice; -1 when it stays disabled
        const char* code;
        const char* path;
    } cases[] = {
        {"μαρία", 0, nullptr, -1, "EPSON", "LPT1:"},               // confirms at once
        {"μαρία", 1, nullptr, 1, "OKI", "\\\\server\\oki"},
        {"μαρία", 2, "C:\\Εξαγωγή\\λίστα.txt", -1, "EPSON", "LPT1:"},
        {"nobody", 1, nullptr, -1, "", ""},                        // no printers: nothing chosen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " medium " + std::to_string(c.medium));
        CTVSession::m_strUserName = c.user;
        CEktForm form;
        form.m_pConnection = m_root;
        tv::test::ModalScript modal([&](CDialog* d) {
            auto* f = static_cast<CEktForm*>(d);
            EXPECT_EQ(f->m_cbMedia.GetCount(), 3);
            EXPECT_FALSE(f->m_cbPrinter.IsWindowEnabled());
            EXPECT_FALSE(f->m_edFileName.IsWindowEnabled());
            // Setting the selection from code sends no change notification, so the handler is
            // called by hand.
            f->m_cbMedia.SetCurSel(c.medium);
            f->OnSelchangeCbMedia();
            // Medium 0 has confirmed the form inside the handler, so a further OnOK must not
            // follow.
            if (c.medium == 0)
                return; // already confirmed
            // The comparison with FALSE makes a bool of the BOOL. The printer combo opens for
            // medium 1 only, and only if it has entries, so for nobody it stays disabled.
            EXPECT_EQ(f->m_cbPrinter.IsWindowEnabled() != FALSE, c.medium == 1 && f->m_cbPrinter.GetCount() > 0);
            EXPECT_EQ(f->m_edFileName.IsWindowEnabled() != FALSE, c.medium == 2);
            if (c.printer >= 0)
                f->m_cbPrinter.SetCurSel(c.printer);
            if (c.file)
                f->m_edFileName.SetWindowText(CString(c.file));
            f->OnOK();
        });
        // The form is confirmed in every case, even for a user without printers; an empty code is
        // then the sign that nothing was chosen.
        EXPECT_EQ(form.DoModal(), IDOK);
        EXPECT_EQ(form.m_nMedia, c.medium);
        EXPECT_EQ(form.m_strPrinterCode, CString(c.code));
        EXPECT_EQ(form.m_strPrinterPath, CString(c.path));
        EXPECT_EQ(form.m_strFileName.Trim(), CString(c.file ? c.file : ""));
    }
}

TV_INSTANTIATE_BACKENDS(PresentationForm);

} // namespace

namespace {

// Reuses the two definitions of PrinterEditor, EPSON and OKI, as the rows of the list.
class PrinterList : public PrinterEditor {};

// The list with its accelerator table in view.
class ListProbe : public CDlgEktipotes {
public:
    // m_hAccel cannot be reached from the test directly, so the derived class hands it out.
    HACCEL Accelerators() const { return m_hAccel; }
};

TEST_P(PrinterList, ListsTheDefinitionsAndOpensTheEditorOnTheCurrentOne)
{
    std::vector<std::pair<int, CString>> opened; // editor mode and caption
    // Called for each dialog that appears. The list's branch opens the editor three times, and
    // each time this same script runs again for the editor, notes its mode and caption, closes it
    // and lets the list's branch go on.
    tv::test::ModalScript modal([&](CDialog* d) {
        if (auto* editor = dynamic_cast<CDlgEktRythm*>(d)) {
            CString caption;
            editor->GetWindowText(caption);
            opened.emplace_back(editor->m_nDlgMode, caption);
            editor->EndDialog(IDCANCEL);
            return;
        }
        auto* list = static_cast<CDlgEktipotes*>(d);
        EXPECT_EQ(list->m_List.GetItemCount(), 2);
        EXPECT_EQ(list->CurrentCode(), CString("EPSON"));
        // Menu 178 holds the list's commands; the record toolbar's find box searches the list.
        std::vector<UINT> commands;
        CMenu* menu = list->GetMenu();
        ASSERT_NE(menu, nullptr);
        // Gathers the commands in menu order: an entry without a popup gives its own id, a popup
        // gives those of its entries.
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            CMenu* popup = menu->GetSubMenu(i);
            if (!popup) {
                commands.push_back(menu->GetMenuItemID(i));
                continue;
            }
            // Separators have the id 0 and are left out.
            for (int j = 0; j < popup->GetMenuItemCount(); ++j)
                if (popup->GetMenuItemID(j) != 0)
                    commands.push_back(popup->GetMenuItemID(j));
        }
        EXPECT_EQ(commands, (std::vector<UINT>{60672, 60673, 60674, 60679, 60675, 60691, 60684, IDCANCEL}));
        ASSERT_NE(list->GetToolBar(), nullptr);
        EXPECT_EQ(list->GetToolBar()->GetFindTarget(), &list->m_List);
        // The object shown is the ListProbe created below, so the cast succeeds.
        auto* probe = dynamic_cast<ListProbe*>(list);
        ASSERT_NE(probe, nullptr);
        EXPECT_NE(probe->Accelerators(), nullptr);
        // Each call returns only when its editor has closed, so the modes are noted in this order:
        // 4 for opening, 8 for OnOK, 1 for a new one.
        list->OnOpen();
        list->OnOK();
        list->OnNew();
        // OnOK opens the viewer and does not end the list, so the list has to be closed here.
        list->EndDialog(IDCANCEL);
    });
    ListProbe list;
    list.m_pConnection = m_root;
    list.DoModal();
    // Asserted, because the checks below index the three entries.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].first, 4);
    EXPECT_TRUE(opened[0].second.Find(CString("EPSON")) >= 0) << opened[0].second.qt().toStdString();
    EXPECT_EQ(opened[1].first, 8) << "Enter views";
    EXPECT_EQ(opened[2].first, 1);
}

TV_INSTANTIATE_BACKENDS(PrinterList);

} // namespace

namespace {

// The period prompt on a fixed day, 15 March 2026; message boxes are answered and kept.
class PeriodPrompt : public tv::test::FrameworkDbTest {
protected:
    // Clock and message responder are shared by the whole program. The responder writes into this
    // fixture, so TearDown must remove it before the fixture is gone.
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        tv::SetClockSource([] { return QDateTime(QDate(2026, 3, 15), QTime(9, 30)); });
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& request) {
            boxes << QString(request.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        tv::SetMessageBoxResponder({});
        tv::SetClockSource({});
        FrameworkDbTest::TearDown();
    }
    static SYSTEMTIME Day(WORD year, WORD month, WORD day)
    {
        // Starts from an initialised value, so the fields that are not set here hold known values
        // too.
        SYSTEMTIME date = CGRDate::InitSystemTime();
        date.wYear = year;
        date.wMonth = month;
        date.wDay = day;
        return date;
    }
    // Reads the date back from the edit and writes it without leading zeros, as in 2026-3-15,
    // whatever format the edit displays.
    static QString Shown(CXEdit& edit)
    {
        SYSTEMTIME date{};
        edit.GetDateTime(date);
        return QStringLiteral("%1-%2-%3").arg(date.wYear).arg(date.wMonth).arg(date.wDay);
    }
    QStringList boxes;
};

TEST_P(PeriodPrompt, TheFlagsGiveTheYearSoFarOrFromTheStartOfLastYear)
{
    // Both flags set the from date to 1 January, of the current year or of the one before; the to
    // date is today in both cases.
    const struct {
        BOOL yearStart, previousYear;
        const char* from;
        const char* apo;
    } cases[] = {{TRUE, FALSE, "2026-1-1", "20260101"}, {FALSE, TRUE, "2025-1-1", "20250101"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        CCmAskDate prompt;
        prompt.m_pConnection = RootConnection();
        prompt.m_bYearStart = c.yearStart;
        prompt.m_bPreviousYear = c.previousYear;
        tv::test::ModalScript modal([&](CDialog* d) {
            auto* p = static_cast<CCmAskDate*>(d);
            CString title;
            p->GetWindowText(title);
            EXPECT_EQ(title, CString("Χρονική περίοδος"));
            EXPECT_EQ(Shown(p->m_edApo), QString(c.from));
            EXPECT_EQ(Shown(p->m_edEos), QStringLiteral("2026-3-15"));
            EXPECT_TRUE(p->m_edApo.IsWindowEnabled());
            // Tabbing out of the last date with valid dates confirms the dialog.
            EXPECT_TRUE(p->CtrlLostFocus(&p->m_edEos, TRUE));
            // The script calls neither OnOK nor EndDialog. Handling messages for a moment gives
            // the confirmation time to take effect.
            tv::test::PumpFor(50);
        });
        EXPECT_EQ(prompt.DoModal(), IDOK);
        // The dates also come back as text in the order year, month, day, with zeros: 1 January
        // 2026 is 20260101.
        EXPECT_EQ(prompt.m_strApo, CString(c.apo));
        EXPECT_EQ(prompt.m_strEos, CString("20260315"));
        EXPECT_EQ(prompt.m_dtEos.wDay, 15);
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
}

TEST_P(PeriodPrompt, AFromDateAfterTheToDateKeepsTheDialogOpen)
{
    CCmAskDate prompt;
    prompt.m_pConnection = RootConnection();
    // Dates given before DoModal are taken as they are, so the dialog opens with a from date that
    // is after the to date.
    prompt.m_dtApo = Day(2026, 4, 1);
    prompt.m_dtEos = Day(2026, 3, 1);
    tv::test::ModalScript modal([&](CDialog* d) {
        auto* p = static_cast<CCmAskDate*>(d);
        EXPECT_EQ(Shown(p->m_edApo), QStringLiteral("2026-4-1"));
        // Leaving the from date does not compare the two; that happens on going forward from the
        // to date, which is refused here with the first message.
        EXPECT_TRUE(p->CtrlLostFocus(&p->m_edApo, TRUE));
        EXPECT_FALSE(p->CtrlLostFocus(&p->m_edEos, TRUE));
        EXPECT_TRUE(p->CtrlLostFocus(&p->m_edEos, FALSE)) << "going back is never refused";
        // Refused with the second message, and the dialog stays open. The to date is then moved to
        // 30 April, after 1 April, and the same call confirms.
        p->OnOK();
        EXPECT_TRUE(p->IsWindowVisible()) << "still open";
        p->m_edEos.SetDateTime(Day(2026, 4, 30));
        p->OnOK();
    });
    EXPECT_EQ(prompt.DoModal(), IDOK);
    // One message from leaving the to date and one from the first OnOK; going back and the final
    // OnOK showed none.
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_EQ(prompt.m_strApo, CString("20260401"));
    EXPECT_EQ(prompt.m_strEos, CString("20260430"));
}

TEST_P(PeriodPrompt, TheSingleDateGroupAsksForTheToDateAlone)
{
    CCmAskDate prompt;
    prompt.m_pConnection = RootConnection();
    // This group value, set before the dialog opens, disables the from date.
    prompt.m_strMsgGroup = CCmAskDate::kSingleDateGroup;
    prompt.m_dtEos = Day(2026, 2, 28);
    tv::test::ModalScript modal([&](CDialog* d) {
        auto* p = static_cast<CCmAskDate*>(d);
        EXPECT_FALSE(p->m_edApo.IsWindowEnabled());
        // February has no 31st day, so leaving the edit is refused with a message. A valid date
        // must be put back before OnOK can confirm.
        p->m_edEos.SetWindowText(CString("31/02/2026"));
        EXPECT_FALSE(p->CtrlLostFocus(&p->m_edEos, TRUE));
        p->m_edEos.SetDateTime(Day(2026, 2, 28));
        p->OnOK();
    });
    EXPECT_EQ(prompt.DoModal(), IDOK);
    EXPECT_EQ(prompt.m_strEos, CString("20260228"));
    EXPECT_EQ(boxes.size(), 1) << "only the invalid to date was reported";
}

TV_INSTANTIATE_BACKENDS(PeriodPrompt);

} // namespace
