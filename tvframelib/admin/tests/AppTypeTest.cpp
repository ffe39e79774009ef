// The application types and the editor of their subsystem catalogue.
#include "tvframelib/admin/tests/AdminTestSupport.h"

#include "tvframelib/admin/AdminUsersResource.h"
#include "tvframelib/admin/AppType.h"
#include "tvframelib/data/SessionServices.h"
#include "tvframelib/frame/FrameResource.h"

#include <functional>
#include <set>

namespace {

using tv::test::ModalScript;

// Eleven types share eight distinct catalogue keys, so some types use the same subsystem list. Row
// i must carry index i and a caption numbered i + 1: the row at index 0 starts with "01 - "
// followed by its own code.
TEST(AppTypes, ElevenTypesInFiveSeriesWithTheirTitlesAndCatalogueKeys)
{
    const CAppType types;
    const auto rows = types.Rows();
    ASSERT_EQ(11u, rows.size());
    std::set<int> keys;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& [code, record] = rows[i];
        EXPECT_EQ(3, code.GetLength());
        EXPECT_TRUE(code[0] >= u'1' && code[0] <= u'5') << code.toStdString();
        EXPECT_EQ(static_cast<int>(i), record.nIndex);
        CString prefix;
        prefix.Format("%02d - %s - ", static_cast<int>(i) + 1, code.GetString());
        EXPECT_TRUE(record.strCaption.qt().startsWith(prefix.qt())) << record.strCaption.toStdString();
        keys.insert(record.nType);
    }
    EXPECT_EQ(std::set<int>({0, 1, 2, 3, 4, 7, 80, 81}), keys);

    // The outputs start with values no lookup should give back, so a lookup that returns TRUE
    // without filling them is noticed.
    int type = -1;
    CString name("x"), name2("x"), exitText("x");
    EXPECT_TRUE(types.GetAppTypeInfo(CString("101"), type, name, name2, exitText));
    EXPECT_EQ(0, type);
    EXPECT_EQ(std::string("Έξοδος από την Εταιρεία / Οικονομική Χρήση"), exitText.toStdString());
    // An unknown code must also clear the three texts left by the successful lookup of 101, so a
    // caller cannot go on showing the title of another type.
    EXPECT_FALSE(types.GetAppTypeInfo(CString("999"), type, name, name2, exitText));
    EXPECT_EQ(0, type);
    EXPECT_TRUE(name.IsEmpty() && name2.IsEmpty() && exitText.IsEmpty());

    CString title;
    // Asserted rather than expected, because the next lines call the service and could not do so
    // if it were not installed.
    ASSERT_TRUE(tv::session::Services().appTypeText) << "the session's title service is installed";
    EXPECT_TRUE(tv::session::Services().appTypeText(CString("301"), title));
    EXPECT_EQ(std::string("Brevanto - Γενική Λογιστική"), title.toStdString());
    EXPECT_FALSE(tv::session::Services().appTypeText(CString("10"), title));
}

class AppTypeCatalogue : public tv::test::AdminDbTest {
protected:
    // Opens the catalogue dialog on the root connection, runs the script inside its modal loop and
    // then closes it, so the scripts need no EndDialog of their own. DoModal returns after that,
    // and database checks placed behind Run see the state once the dialog is gone.
    void Run(const std::function<void(CAppTypeDlg*)>& script)
    {
        CAppTypeDlg dialog;
        dialog.m_pConnection = m_root;
        dialog.m_nDlgMode = 4;
        ModalScript modal([&](CDialog* d) {
            script(static_cast<CAppTypeDlg*>(d));
            d->EndDialog(IDCANCEL);
        });
        dialog.DoModal();
    }
    // Finds the column by its field name, so the checks do not depend on the column order, and
    // joins its cells from top to bottom. An empty list gives an empty string.
    static std::string Column(CXListCtrl& list, const char* field)
    {
        const int column = list.m_Columns.GetColNumber(CString(field));
        std::string texts;
        for (int row = 0; row < list.GetItemCount(); ++row)
            texts += (row ? "|" : "") + list.GetItemText(row, column).toStdString();
        return texts;
    }
};

TEST_P(AppTypeCatalogue, SubsystemsOfTheTypeAndTheMenuEntriesOfTheFocusedOne)
{
    // One subsystem gets an explicit '0' while the other keeps what the fixture stored; both must
    // show as O below.
    ExecRoot(QStringLiteral("UPDATE dbo.PP_YPOSYS SET FL_STD = '0' WHERE KPP_YPOSYS = 1"));
    Run([](CAppTypeDlg* d) {
        EXPECT_EQ(std::string("0"), d->m_strKey.toStdString());
        EXPECT_EQ(QStringLiteral("60710,33537"), tv::test::CtrlKeyCommands(d->GetAccelerators(), "OM"));
        EXPECT_EQ("Αποθήκη|Πωλήσεις", Column(d->m_lstSubsystems, "PER_YPOSYS"));
        EXPECT_EQ("N|N", Column(d->m_lstSubsystems, "FL_ACTIVE"));
        EXPECT_EQ("O|O", Column(d->m_lstSubsystems, "FL_STD")) << "no value is no";
        EXPECT_EQ("33920|33921", Column(d->m_lstEntries, "MENU_ID"));
        // The focus is moved in code, so the entries are reloaded by an explicit call before they
        // are compared.
        d->m_lstSubsystems.SetFocusedItem(1, TRUE, TRUE);
        d->LoadDtlItems();
        EXPECT_EQ("Τιμολόγια", Column(d->m_lstEntries, "PER_YPO_KATHG"));
        d->m_lstSubsystems.SetFocus();
        d->SendMessage(WM_COMMAND, ID_TARVO_NEW_RC, 0);
        EXPECT_EQ(2, d->m_lstSubsystems.GetItemCount()) << "the subsystem list adds nothing";
        // SetCurSel sends no CBN_SELCHANGE, so the notification is sent by hand as a user's choice
        // would cause it. The key is not the list position: position 3 gives key 2, which has no
        // subsystems, and both lists must empty.
        d->m_cbAppType.SetCurSel(3);
        d->SendMessage(WM_COMMAND, MAKELONG(IDC_APPTYPE_COMBO, CBN_SELCHANGE), reinterpret_cast<LPARAM>(d->m_cbAppType.GetSafeHwnd()));
        EXPECT_EQ(std::string("2"), d->m_strKey.toStdString());
        EXPECT_EQ(0, d->m_lstSubsystems.GetItemCount());
        EXPECT_EQ(0, d->m_lstEntries.GetItemCount());
    });
}

// The two letters look alike in Greek and Latin but are different characters, so each is tried in
// both alphabets: either N stores 1 and either O stores 0.
TEST_P(AppTypeCatalogue, AFlagStoresOneForAYesLetterOfEitherAlphabet)
{
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {{"Ν", "1"}, {"N", "1"}, {"O", "0"}, {"Ο", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Run([&](CAppTypeDlg* d) {
            CXListCtrl& list = d->m_lstSubsystems;
            list.SetFocus();
            const int column = list.m_Columns.GetColNumber(CString("FL_ACTIVE"));
            list.SetItemText(0, column, CString(c.typed));
            // The messages go in the order of a row edit: open the record, save the changed field,
            // update, close. The open is asserted, since saving a field makes no sense without an
            // open record.
            ASSERT_TRUE(d->SendMessage(WM_XLIST_OPENREC, 0, XLIST_MODE_CHANGE));
            EXPECT_EQ(1, d->SendMessage(WM_XLIST_SAVEFIELD, 0, column));
            EXPECT_TRUE(d->SendMessage(WM_XLIST_UPDATEREC, 0, XLIST_MODE_CHANGE));
            d->SendMessage(WM_XLIST_CLOSEREC, 0, XLIST_MODE_CHANGE);
        });
        EXPECT_EQ(QString::fromUtf8(c.stored), QueryRoot(QStringLiteral("SELECT FL_ACTIVE FROM dbo.PP_YPOSYS WHERE KPP_YPOSYS = 1")));
        // The neighbouring subsystem must keep its 1, which shows that the update was limited to
        // the edited row.
        EXPECT_EQ(QStringLiteral("1"), QueryRoot(QStringLiteral("SELECT FL_ACTIVE FROM dbo.PP_YPOSYS WHERE KPP_YPOSYS = 2")));
    }
}

TV_INSTANTIATE_BACKENDS(AppTypeCatalogue);

} // namespace
