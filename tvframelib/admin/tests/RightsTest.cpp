// The menu-rights editor over a real menu resource: the tree's texts, the denials written and
// read back by the rights check of the windows, the general deletions, and the groups dialog
// that leads to the editor and refuses to delete a group with users.
#include "tvframelib/admin/tests/AdminTestSupport.h"

#include "tvframelib/admin/AdminUsersResource.h"
#include "tvframelib/admin/DikaiomataTree.h"
#include "tvframelib/admin/UsersGroup.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/frame/MenuRights.h"
#include "tvframelib/print/TextPrnManager.h"

#include "platform/mfc/Menu.h"
#include "platform/win32/Path.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>
#include <functional>

namespace {

using tv::test::MessageBoxAnswers;
using tv::test::ModalScript;

// The item text gets a leading blank unless the menu text itself starts with an ampersand, which
// is dropped instead; an ampersand further in, as in "Α&ρχείο", stays. A tab fills up to the next
// multiple of 8, and the leading blank counts towards that column. No database is involved, so
// this is a plain TEST outside the fixtures below.
TEST(TreeMenuText, TabsBecomeBlanksAndALeadingAmpersandGoes)
{
    struct Case {
        const char* menu;
        const char* item;
    };
    const Case cases[] = {
        {"Εισαγωγή\tInsert", " Εισαγωγή       Insert"},   // blank, 8 letters, 7 blanks up to 16
        {"&Αρχείο", "Αρχείο"},
        {"Α&ρχείο", " Α&ρχείο"},
        {"1234567\tX", " 1234567        X"},                 // at a multiple of 8: a full 8 blanks
        {"Τέλος\t", " Τέλος"},                               // a last tab adds nothing
        {"", " "},
    };
    for (const Case& c : cases) {
        CString text(c.menu);
        EXPECT_EQ(std::string(c.item), CTreeMenu::PrepareString(text).toStdString()) << c.menu;
    }
}

// The editor and the checks share one company connection: the editor writes the denials through it
// and the tests read them back through the same one. googletest builds a new fixture for each
// test, so an entry that one test appends to the menu does not reach the next.
class MenuRightsEditor : public tv::test::AdminDbTest {
protected:
    void SetUp() override
    {
        tv::test::AdminDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it has
        // to be asked for here; otherwise the lines below would go on without a usable connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_company = CompanyConnection();
        // ASSERT and not EXPECT: a fatal failure in SetUp keeps the test body from running, and
        // the tests work on dbo.USER_DENY without checking that it is there.
        ASSERT_TRUE(tv::frame::CMenuRights::EnsureTable(m_company));
        ASSERT_TRUE(m_menu.LoadMenu(IDR_ADMIN_LIST_MENU));
        // Leaves one command grayed, which the editor is expected to keep out of its tree; the
        // deny-all test looks for it there as 60680 and wants nothing back.
        m_menu.EnableMenuItem(ID_TARVO_DELETEALL_RC, MF_BYCOMMAND | MF_GRAYED);
    }
    // Runs the editor for group ADM; `script` gets it with the denials read.
    void RunEditor(int entity, int menuID, const std::function<void(CDikaiomataTree*)>& script)
    {
        // DoModal returns only when the dialog has closed, so the script has to be in place before
        // it and works from inside the modal loop. The editor is a local object: a script must not
        // keep the pointer it gets beyond this function.
        CDikaiomataTree editor;
        editor.m_pConnection = m_company;
        editor.m_strUsrGrpCode = CString("ADM");
        editor.m_nEntityCode = entity;
        editor.m_nMenuID = menuID;
        editor.m_pMenu = &m_menu;
        ModalScript modal([&](CDialog* d) {
            auto* tree = static_cast<CDikaiomataTree*>(d);
            // The denials arrive with a paint, so messages have to run before a script may look at
            // the ticks. The wait ends after 50 rounds of PumpFor(10), and a tree that was not
            // loaded by then shows as a failed check instead of a hang.
            for (int i = 0; i < 50 && !tree->m_bRightsLoaded; ++i)
                tv::test::PumpFor(10);
            EXPECT_TRUE(tree->m_bRightsLoaded) << "the denials are read at the first paint";
            script(tree);
        });
        editor.DoModal();
    }
    // The ticked items' command ids in visible order, joined by ",".
    static std::string Ticked(CDikaiomataTree* editor)
    {
        std::string ids;
        // With 60672 and 60673 ticked the result is "60672,60673", with nothing ticked it is
        // empty. A pop-up carries -1 as its item data; the cast to long keeps that as "-1" instead
        // of a huge unsigned number.
        for (HTREEITEM item = editor->m_wndTree.GetFirstCheckedItem(); item; item = editor->m_wndTree.GetNextCheckedItem(item))
            ids += (ids.empty() ? "" : ",") + std::to_string(static_cast<long>(editor->m_wndTree.GetItemData(item)));
        return ids;
    }
    static HTREEITEM FindItem(CDikaiomataTree* editor, long id)
    {
        // The walk follows the visible items only, so a command under a collapsed pop-up is not
        // found and gives null. For a command listed twice it returns the upper entry.
        for (HTREEITEM item = editor->m_wndTree.GetRootItem(); item; item = editor->m_wndTree.GetNextVisibleItem(item)) {
            if (static_cast<long>(editor->m_wndTree.GetItemData(item)) == id)
                return item;
        }
        return nullptr;
    }
    // What the windows' rights check reads for group ADM, sorted.
    std::vector<UINT> Denied(int entity, UINT menuID)
    {
        // The denials are read by the windows' own check and not by SQL on the table, so the
        // editor's rows have to be stored under the key the windows ask for. Sorting makes the
        // comparison independent of the order in which the rows come back.
        tv::frame::DeniedCommands denied = tv::frame::CMenuRights::ReadWindow(m_company, entity, menuID, CString("ADM"));
        EXPECT_TRUE(denied.ok);
        std::sort(denied.ids.begin(), denied.ids.end());
        return denied.ids;
    }
    // The SQL and its Greek literals are UTF-8. In the result the columns are joined by "," and
    // the rows by "|", as in "ADM,60672|ZZZ,60673".
    QString CompanyRows(const char* sql) { return Rows(m_company, QString::fromUtf8(sql)); }

    _ConnectionPtr m_company;
    // The dialogs get only a pointer to this menu, so it has to outlive each run. A test that
    // needs another entry appends it before it opens the editor.
    CMenu m_menu;
};

TEST_P(MenuRightsEditor, DenyAllStoresEveryCommandOfTheTreeAndTheRightsCheckSeesThem)
{
    struct Case {
        int entity;
        int menuID;
        const char* storedMenuId;
    };
    // Entity 31 stores its menu number as it is, while menu 7 of entity 32 is stored as "0".
    // Writer and reader have to agree on this: Denied is asked for menu 7 and must find the rows
    // marked "0".
    const Case cases[] = {{31, 178, "178"}, {32, 7, "0"}};
    // What denying everything has to store. The pop-ups, the exit command and the grayed 60680 are
    // not part of it.
    const std::vector<UINT> all = {9, 57606, 57664, 60672, 60673, 60674, 60675, 60679, 60684};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity);
        ExecCompany(QStringLiteral("DELETE FROM dbo.USER_DENY"));
        // Three rows with three roles: 60680 is a denial the tree cannot show, 60672 one it shows
        // ticked, and the row of ZZZ belongs to a group that the save must leave alone.
        ExecCompany(QStringLiteral("INSERT INTO dbo.USER_DENY (UsrGrpCode, EntityCode, MENUID, ObjCode) VALUES "
                                   "('ADM', '%1', '%2', '60680'), ('ADM', '%1', '%2', '60672'), ('ZZZ', '%1', '%2', '60673')")
                        .arg(c.entity)
                        .arg(QString::fromLatin1(c.storedMenuId)));
        MessageBoxAnswers boxes({IDYES});
        RunEditor(c.entity, c.menuID, [](CDikaiomataTree* editor) {
            EXPECT_EQ("60672", Ticked(editor)) << "the stored denial shows ticked";
            EXPECT_EQ(nullptr, FindItem(editor, 60680)) << "a grayed command is not in the tree";
            editor->SendMessage(WM_COMMAND, ID_RIGHTS_DENY_ALL, 0);
            // IDCANCEL is the way out that asks about saving. The queued IDYES turns it into a
            // save, so the rows checked below are written by this message.
            editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(QStringLiteral("Να γίνει καταχώρηση των τροποποιήσεων;"), Texts(boxes));
        std::vector<UINT> expected = all;
        // The nine commands of the tree and this one make ten ids. 60672 was stored before and is
        // ticked again, yet it may appear only once, so the save has to replace the old row and
        // not add to it.
        expected.push_back(60680);   // the row of a command outside the tree stays
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, Denied(c.entity, static_cast<UINT>(c.menuID)));
        EXPECT_EQ(QString::fromLatin1(c.storedMenuId),
                  CompanyRows("SELECT DISTINCT MENUID FROM dbo.USER_DENY WHERE UsrGrpCode = 'ADM'"));
        EXPECT_EQ(QStringLiteral("60673"), CompanyRows("SELECT ObjCode FROM dbo.USER_DENY WHERE UsrGrpCode = 'ZZZ'"));
    }
}

TEST_P(MenuRightsEditor, ASaveThatFailsHalfWayKeepsTheGroupsOldDenials)
{
    // The database refuses one command's row: the save has already deleted the group's rows
    // and written some new ones when it meets it.
    ExecCompany(QStringLiteral("DROP TABLE dbo.USER_DENY"));
    // The CHECK refuses 60679, one of the commands that deny-all ticks. The other commands are
    // accepted, so the error comes from a single row and not from the save as a whole.
    ExecCompany(QStringLiteral("CREATE TABLE dbo.USER_DENY (UsrGrpCode char(5) NULL, EntityCode char(2) NULL, "
                               "MENUID varchar(50) NULL, ObjCode varchar(50) NULL CHECK (ObjCode <> '60679'))"));
    ExecCompany(QStringLiteral("INSERT INTO dbo.USER_DENY (UsrGrpCode, EntityCode, MENUID, ObjCode) VALUES "
                               "('ADM', '31', '178', '60672'), ('ADM', '31', '178', '60673'), ('ZZZ', '31', '178', '60675')"));
    // Only the save question has its answer queued. The failure has to bring at least one more
    // box, whose text is left open because only the first box is compared.
    MessageBoxAnswers boxes({IDYES});
    bool stayedOpen = false;
    RunEditor(31, 178, [&](CDikaiomataTree* editor) {
        EXPECT_EQ("60672,60673", Ticked(editor));
        editor->SendMessage(WM_COMMAND, ID_RIGHTS_DENY_ALL, 0);
        editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
        // ContinueModal turns FALSE once EndDialog has been called, so it tells whether the exit
        // went through. It has to be read inside the script, while the dialog still exists.
        stayedOpen = editor->ContinueModal() != FALSE;
    });
    EXPECT_TRUE(stayedOpen) << "a failed save keeps the editor open";
    ASSERT_GE(boxes.Count(), 2u);
    EXPECT_EQ(CString("Να γίνει καταχώρηση των τροποποιήσεων;"), boxes.Shown()[0].text);
    // The old rows can only be back if the deletion and the new rows are undone together. Without
    // that the group would be left with some of the new denials, or with none at all.
    EXPECT_EQ((std::vector<UINT>{60672, 60673}), Denied(31, 178)) << "the group keeps exactly its old denials";
    EXPECT_EQ(QStringLiteral("60675"), CompanyRows("SELECT ObjCode FROM dbo.USER_DENY WHERE UsrGrpCode = 'ZZZ'"));
    // and the connection is usable again: a save without the refused command goes through
    MessageBoxAnswers again({IDYES});
    RunEditor(31, 178, [](CDikaiomataTree* editor) {
        // The tree opens with the restored 60672 and 60673 ticked. Taking one away and adding
        // 60684 leaves 60672 and 60684, and the refused 60679 is not among them. The save would
        // not go through if the failed one had left its transaction open.
        editor->m_wndTree.SetCheck(FindItem(editor, 60673), FALSE);
        editor->m_wndTree.SetCheck(FindItem(editor, 60684), TRUE);
        editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ((std::vector<UINT>{60672, 60684}), Denied(31, 178));
}

TEST_P(MenuRightsEditor, ATickedPopupIsNotStoredAndATwiceListedCommandShowsTwice)
{
    // GetSubMenu counts from zero, so the second entry goes into the third top-level item. Both
    // entries carry the same command id under different texts.
    m_menu.GetSubMenu(2)->AppendMenu(MF_STRING, ID_TARVO_PRINT_RC, CString("Εκτύπωση ξανά"));
    {
        // The inner block ends the first set of answers before the second is set up for the next
        // run of the editor.
        MessageBoxAnswers boxes({IDYES});
        RunEditor(31, 178, [](CDikaiomataTree* editor) {
            HTREEITEM popup = editor->m_wndTree.GetRootItem();
            ASSERT_NE(nullptr, popup);
            EXPECT_EQ(-1L, static_cast<long>(editor->m_wndTree.GetItemData(popup)));
            editor->m_wndTree.SetCheck(popup, TRUE);
            // FindItem stops at the first match, so only one of the two entries is ticked. The
            // command has to be stored as a single row all the same.
            editor->m_wndTree.SetCheck(FindItem(editor, ID_TARVO_PRINT_RC), TRUE);
            editor->m_wndTree.SetCheck(FindItem(editor, IDCANCEL), TRUE);
            editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
    }
    EXPECT_EQ(std::vector<UINT>({ID_TARVO_PRINT_RC}), Denied(31, 178)) << "neither the pop-up nor the exit command";
    MessageBoxAnswers boxes({IDNO});
    RunEditor(31, 178, [](CDikaiomataTree* editor) {
        // The one stored row ticks both entries, because the denials are matched to the items by
        // command id.
        EXPECT_EQ("60684,60684", Ticked(editor));
        editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
}

TEST_P(MenuRightsEditor, PrintoutShowsTheVisibleTreeAndLeavesNoWorkTable)
{
    tv::test::PrintDrive drive;
    const QString file = QStringLiteral("C:\\Print\\rights.txt");
    // The apostrophes would end a quoted SQL literal early if the text were put into the work
    // table's statement unescaped, so this entry shows that the text gets through unchanged.
    m_menu.GetSubMenu(2)->AppendMenu(MF_STRING, ID_TARVO_PRINT_RC, CString("Εκτύπωση 'Α' τύπου"));
    // Replaces the choice of a printer with a plain yes, so that no dialog comes up for it. The
    // setting lies outside the fixture and is therefore put back at the end of the test.
    tv::print::SetAvailablePrinterChoice([](_ConnectionPtr, BOOL, CString&, CString&) { return TRUE; });

    auto print = [&](bool collapsed) {
        // The old file goes first, so whatever is read afterwards comes from this run. The last
        // call depends on it: there the absence of any item line has to mean that nothing was
        // printed.
        QFile::remove(tv::NativePath(file));
        // The tick set below is a change, so leaving the editor brings up the save question. IDNO
        // keeps the tick out of the table, and the next run starts again without denials.
        MessageBoxAnswers boxes({IDNO});
        RunEditor(31, 178, [&](CDikaiomataTree* editor) {
            editor->SetDefCaption(CString("Δικαιώματα ομάδας ADM"));
            editor->m_nPrintMode = ID_PRINTOUT_FILE;
            editor->m_strPrintFile = CString(file);
            // The tick has to come before the collapse, since FindItem sees visible items only.
            // The collapsed printout therefore also has a ticked command hidden under its pop-up.
            editor->m_wndTree.SetCheck(FindItem(editor, ID_TARVO_PRINT_RC), TRUE);
            editor->SendMessage(WM_COMMAND, collapsed ? ID_RIGHTS_COLLAPSE_ALL : ID_RIGHTS_EXPAND_ALL, 0);
            editor->SendMessage(WM_COMMAND, ID_TARVO_PRINT, 0);
            editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        return drive.Text(file).split(QStringLiteral("\r\n"));
    };

    // The pop-ups stand at the margin, their commands one step in; a ticked command is denied
    // and a text with apostrophes is printed as it stands.
    const QStringList expanded = print(false);
    ASSERT_GE(expanded.size(), 18) << expanded.join(u'\n').toStdString();
    EXPECT_TRUE(expanded[0].startsWith(QStringLiteral(" - Σελ."))) << "the standard page header";
    EXPECT_EQ(QStringLiteral("                              Δικαιώματα ομάδας ADM                             "), expanded[1]);
    EXPECT_EQ(QString(80, u'-'), expanded[2]);
    EXPECT_EQ(QStringLiteral("[ ]  Επεξεργασία"), expanded[3]);
    EXPECT_EQ(QStringLiteral("[ ]      Εισαγωγή       Insert"), expanded[4]);
    EXPECT_TRUE(expanded.contains(QStringLiteral("[X]      Εκτύπωση       Ctrl+P"))) << expanded.join(u'\n').toStdString();
    // Same command as the [X] line above, but its own entry was not ticked: the mark follows the
    // single item and not the command id.
    EXPECT_TRUE(expanded.contains(QStringLiteral("[ ]      Εκτύπωση 'Α' τύπου"))) << expanded.join(u'\n').toStdString();

    // Collapsed, only the top-level items are printed.
    const QStringList collapsed = print(true);
    ASSERT_GE(collapsed.size(), 7);
    const QStringList topLevel = {QStringLiteral("[ ]  Επεξεργασία"), QStringLiteral("[ ]  Εκτύπωση"), QStringLiteral("[ ]  Bοήθεια"),
                                  QStringLiteral("[ ]  Εξοδος")};
    EXPECT_EQ(topLevel.join(u'\n').toStdString(), collapsed.mid(3, 4).join(u'\n').toStdString());
    EXPECT_FALSE(collapsed[7].startsWith(u'[')) << collapsed[7].toStdString();

    // A name still held by another printout of the same second: that table is neither filled
    // nor dropped, and nothing is printed.
    QStringList held;
    // The work table's name ends in the time to the second, and the printout takes that time when
    // it runs. Names for now and the two following seconds are taken: a start at 10:15:07 blocks
    // the endings 101507, 101508 and 101509.
    const QDateTime now = QDateTime::currentDateTime();
    for (int second = 0; second < 3; ++second) {
        held << QStringLiteral("UD_Tbl_") + now.addSecs(second).toString(QStringLiteral("yyyyMMddHHmmss"));
        ExecCompany(QStringLiteral("CREATE TABLE %1 (DESCR varchar(200))").arg(held.last()));
        ExecCompany(QStringLiteral("INSERT INTO %1 (DESCR) VALUES ('άλλη')").arg(held.last()));
    }
    {
        MessageBoxAnswers errors({IDOK, IDOK, IDOK});
        // Item lines begin with "[", so a result without any such line means that no tree was
        // printed.
        EXPECT_TRUE(print(false).filter(QStringLiteral("[")).isEmpty()) << "no print file";
    }
    for (const QString& table : held) {
        // Exactly the one row put in above must still be there. The test then drops these tables
        // itself, so that the search below can only meet tables left behind by a printout.
        EXPECT_EQ(QStringLiteral("άλλη"), CompanyRows(QStringLiteral("SELECT DESCR FROM %1").arg(table).toUtf8().constData()));
        ExecCompany(QStringLiteral("DROP TABLE %1").arg(table));
    }

    _RecordsetPtr tables = m_company->OpenSchema(adSchemaTables);
    for (; tables && !tables->GetEOF(); tables->MoveNext()) {
        // The comparison ignores case, so that a leftover is also found when the schema reports
        // its name in other letters.
        const QString name = QString(CString(static_cast<_bstr_t>(tables->GetFields()->GetItem(_variant_t("TABLE_NAME"))->GetValue())));
        EXPECT_FALSE(name.startsWith(QStringLiteral("UD_Tbl_"), Qt::CaseInsensitive)) << name.toStdString();
    }
    tv::print::SetAvailablePrinterChoice({});
}

TEST_P(MenuRightsEditor, TheGeneralDeletionsNeedTwoYesAnswers)
{
    ExecCompany(QStringLiteral("INSERT INTO dbo.USER_DENY (UsrGrpCode, EntityCode, MENUID, ObjCode) VALUES "
                               "('ADM', '31', '178', '60672'), ('ADM', '33', '5', '1'), ('ZZZ', '31', '178', '60673')"));
    struct Case {
        UINT command;
        std::vector<int> answers;
        const char* left;
    };
    // The cases run one after another on the same rows, so their order counts. The refused ones
    // come first and leave all three rows, then the group's deletion takes both ADM rows, of
    // entities 31 and 33 alike, and the last case removes the row of ZZZ.
    const Case cases[] = {
        {ID_RIGHTS_CLEAR_GROUP, {IDYES, IDNO}, "ADM,60672|ADM,1|ZZZ,60673"},
        {ID_RIGHTS_CLEAR_GROUP, {IDNO}, "ADM,60672|ADM,1|ZZZ,60673"},
        {ID_RIGHTS_CLEAR_GROUP, {IDYES, IDYES}, "ZZZ,60673"},
        {ID_RIGHTS_CLEAR_ALL, {IDYES, IDYES}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        MessageBoxAnswers boxes(c.answers);
        boxes.Queue(IDNO);   // the save question at the end
        RunEditor(31, 178, [&](CDikaiomataTree* editor) {
            const std::string before = Ticked(editor);
            editor->SendMessage(WM_COMMAND, c.command, 0);
            // The ticks go only after two answers that end in IDYES; otherwise they stay as they
            // were. In the last case ADM has no rows left, so the ticks are empty before and
            // after.
            EXPECT_EQ(c.answers.back() == IDYES && c.answers.size() == 2 ? "" : before, Ticked(editor));
            editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        // Only as many boxes as the case has answers are compared: two answers take sections 0 to
        // 1, one answer takes section 0. A save question that follows is left out.
        EXPECT_EQ(c.answers.size() == 2 ? "Είστε βέβαιος για την διαγραφή;|Διπλή Επιβεβαίωση ! Είστε βέβαιος για την διαγραφή;"
                                        : "Είστε βέβαιος για την διαγραφή;",
                  Texts(boxes).section(QLatin1Char('|'), 0, static_cast<int>(c.answers.size()) - 1).toStdString());
        EXPECT_EQ(std::string(c.left),
                  CompanyRows("SELECT UsrGrpCode, ObjCode FROM dbo.USER_DENY ORDER BY UsrGrpCode, EntityCode").toStdString());
    }
}

// Takes over the connection, the menu and USER_DENY from the editor's fixture, since the groups
// dialog hands the menu on to the editor and clears the denials of a deleted group.
class UserGroups : public MenuRightsEditor {
protected:
    // Runs the groups dialog on the company connection; `script` drives it, `onEditor` each
    // rights editor it opens.
    void RunGroups(int entity, BOOL showRights, const std::function<void(CUsersGroup*)>& script,
                   const std::function<void(CDikaiomataTree*)>& onEditor)
    {
        CUsersGroup groups;
        groups.m_pConnection = m_company;
        groups.m_nEntityCode = entity;
        groups.m_nMenuID = 178;
        groups.m_pMenu = &m_menu;
        groups.m_strEntityCaption = CString("Πελάτες");
        groups.m_bShowRights = showRights;
        // One script serves all the dialogs of a run, also those opened from within another one.
        // The order of the tests matters: cell editors go to m_typing first, then the rights
        // editor is recognised by its type, and only what is left is taken for the groups dialog.
        ModalScript modal([&](CDialog* d) {
            if (m_typing.Answer(d))
                return;
            if (auto* editor = dynamic_cast<CDikaiomataTree*>(d)) {
                onEditor(editor);
                // EndDialog closes the editor directly, without the save question that an IDCANCEL
                // command could bring up.
                editor->EndDialog(IDCANCEL);
                return;
            }
            script(static_cast<CUsersGroup*>(d));
            d->EndDialog(IDCANCEL);
        });
        groups.DoModal();
    }
    static void Focus(CUsersGroup* groups, const char* code)
    {
        for (int row = 0; row < groups->m_grid.GetItemCount(); ++row) {
            // Trimmed, so that blanks padding the code do not spoil the match. The commands sent
            // afterwards work on the focused row; a code that is not listed is reported as a
            // failure, but the script goes on.
            if (groups->m_grid.GetItemText(row, 0).Trim() == CString(code)) {
                groups->m_grid.SetFocusedItem(row, TRUE, TRUE);
                return;
            }
        }
        ADD_FAILURE() << code << " is not listed";
    }

    tv::test::CellTyping m_typing;
};

TEST_P(UserGroups, AGroupWithUsersIsNeverDeletedAnEmptyOneGoesWithItsRights)
{
    ExecRoot(QStringLiteral("INSERT INTO dbo.USER_GROUPS (UsrGrpCode, Descr, FL_REMOTE) VALUES ('ΤΑΜ''1', 'Ταμ[ί]ες', '1')"));
    // The group to be deleted has denials under two entities and menus, and both rows have to go
    // with it. Its code holds an apostrophe, so the deletion also has to quote it correctly.
    ExecCompany(QStringLiteral("INSERT INTO dbo.USER_DENY (UsrGrpCode, EntityCode, MENUID, ObjCode) VALUES "
                               "('ADM', '31', '178', '60672'), ('ΤΑΜ''1', '31', '178', '60672'), ('ΤΑΜ''1', '34', '9', '2')"));
    struct Case {
        const char* group;
        int answer;
        const char* box;
        const char* groups;
        const char* denials;
    };
    // The cases build on each other. ADM is refused with a single box and is not even asked about,
    // although IDYES is queued; ΤΑΜ'1 survives a no, and the yes then removes it from USER_GROUPS
    // in the root database and from USER_DENY in the company database.
    const Case cases[] = {
        {"ADM", IDYES, "Δέν μπορεί να γίνει Διαγραφή διότι υπάρχουν Χρήστες που ανήκουν σε αυτήν την Ομάδα", "ADM|ΤΑΜ'1",
         "ADM|ΤΑΜ'1|ΤΑΜ'1"},
        {"ΤΑΜ'1", IDNO, "Ειστε βέβαιος για την ΔΙΑΓΡΑΦΗ;", "ADM|ΤΑΜ'1", "ADM|ΤΑΜ'1|ΤΑΜ'1"},
        {"ΤΑΜ'1", IDYES, "Ειστε βέβαιος για την ΔΙΑΓΡΑΦΗ;", "ADM", "ADM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        MessageBoxAnswers boxes({c.answer});
        RunGroups(31, TRUE, [&](CUsersGroup* groups) {
            Focus(groups, c.group);
            groups->SendMessage(WM_COMMAND, ID_TARVO_DELETE_RC, 0);
        }, [](CDikaiomataTree*) { ADD_FAILURE() << "no rights editor"; });
        EXPECT_EQ(std::string(c.box), Texts(boxes).toStdString());
        EXPECT_EQ(std::string(c.groups), RootRows(QStringLiteral("SELECT UsrGrpCode FROM dbo.USER_GROUPS ORDER BY UsrGrpCode")).toStdString());
        EXPECT_EQ(std::string(c.denials), CompanyRows("SELECT UsrGrpCode FROM dbo.USER_DENY ORDER BY UsrGrpCode").toStdString());
    }
}

TEST_P(UserGroups, OkOpensTheRightsOfTheFocusedGroupOnTheRightDatabase)
{
    struct Case {
        int entity;
        BOOL showRights;
        int editors;
        bool root;
    };
    // For entity 31 the editor has to work on the company connection, for 33 on the root
    // connection. With showRights FALSE, OK opens no editor.
    const Case cases[] = {{31, FALSE, 0, false}, {31, TRUE, 1, false}, {33, TRUE, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity);
        int editors = 0;
        _ConnectionPtr rootOfDialog;
        RunGroups(c.entity, c.showRights, [&](CUsersGroup* groups) {
            // Has to be taken before IDOK is sent: the editor opens and is checked while that
            // SendMessage is still running.
            rootOfDialog = groups->m_pRootConnection;
            Focus(groups, "ADM");
            groups->SendMessage(WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(groups->IsWindowVisible()) << "the groups dialog stays open";
        }, [&](CDikaiomataTree* editor) {
            ++editors;
            EXPECT_EQ(CString("ADM"), editor->m_strUsrGrpCode);
            EXPECT_EQ(c.entity, editor->m_nEntityCode);
            EXPECT_EQ(178, editor->m_nMenuID);
            EXPECT_TRUE(editor->GetDefCaption().qt().startsWith(QStringLiteral("Aπαγόρευση Ομάδας: Διαχειριστές σε [ Πελάτες ]  ")))
                << editor->GetDefCaption().toStdString();
            // The interface pointers are compared, so the editor must hold the very same
            // connection object and not a second one to the same database.
            EXPECT_EQ(c.root, editor->m_pConnection.GetInterfacePtr() == rootOfDialog.GetInterfacePtr());
            EXPECT_EQ(!c.root, editor->m_pConnection.GetInterfacePtr() == m_company.GetInterfacePtr());
        });
        EXPECT_EQ(c.editors, editors);
    }
}

// New groups are typed into the grid: code, description and the remote flag picked by its word;
// a flag left as the new row shows it is stored as "0".
TEST_P(UserGroups, NewGroupsAreTypedIntoTheGrid)
{
    struct Case {
        std::deque<QString> typed;
        const char* code;
        const char* stored;
    };
    // The typed texts go to the cells in order. An empty third text leaves the flag as it stands.
    // The code is given with its apostrophe doubled because it goes straight into the SELECT
    // below, while the stored text has it once.
    const Case cases[] = {
        {{QStringLiteral("ΤΑΜ"), QStringLiteral("Ταμίες [πρωί]"), QStringLiteral("Ναι")}, "ΤΑΜ", "ΤΑΜ,Ταμίες [πρωί],1"},
        {{QStringLiteral("Λ'Γ"), QStringLiteral("Λογιστήριο"), QString()}, "Λ''Γ", "Λ'Γ,Λογιστήριο,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        MessageBoxAnswers boxes;
        // A fresh object, so that a text left over from a failed case cannot end up in the cells
        // of the next one.
        m_typing = tv::test::CellTyping();
        m_typing.typed = c.typed;
        RunGroups(31, FALSE, [](CUsersGroup* groups) {
            groups->SendMessage(WM_COMMAND, ID_TARVO_NEW_RC, 0);
            tv::test::PumpFor(50);
        }, [](CDikaiomataTree*) { ADD_FAILURE() << "no rights editor"; });
        EXPECT_TRUE(m_typing.typed.empty()) << "every text reached an editor";
        EXPECT_EQ(QString(), Texts(boxes));
        EXPECT_EQ(QString::fromUtf8(c.stored),
                  RootRows(QStringLiteral("SELECT UsrGrpCode, Descr, FL_REMOTE FROM dbo.USER_GROUPS WHERE UsrGrpCode = '%1'").arg(QString::fromUtf8(c.code))));
    }
}

TEST_P(UserGroups, TheRemoteFlagIsAChoiceOfNoAndYes)
{
    RunGroups(31, FALSE, [](CUsersGroup* groups) {
        // The column is looked up by its field name, and the ASSERT stops the script before a
        // negative number is used as an index. The grid shows the words Ναι and Όχι, the table
        // keeps 1 and 0, and the two conversions below have to mirror each other.
        const int column = groups->m_grid.m_Columns.GetColNumber(CString("FL_REMOTE"));
        ASSERT_GE(column, 0);
        EXPECT_EQ(1, groups->m_grid.m_Columns.GetColType(column));
        EXPECT_EQ(CString("Όχι"), groups->m_grid.m_Columns.GetColDefValue(column));
        EXPECT_EQ(CString("Ναι"), groups->m_grid.m_Columns.ChangeToLectical(column, TRUE, CString("1")));
        EXPECT_EQ(CString("0"), groups->m_grid.m_Columns.ChangeFromLectical(column, FALSE, CString("Όχι")));
    }, [](CDikaiomataTree*) {});
}

// Each fixture needs its own line: a TEST_P suite runs only when it is instantiated under its own
// name, and UserGroups does not inherit this from its base class.
TV_INSTANTIATE_BACKENDS(MenuRightsEditor);
TV_INSTANTIATE_BACKENDS(UserGroups);

} // namespace
