// TV_TEST_ANSWERS: the list's syntax, boxes and menus answered in order, windows that the
// next answer does not fit left to their usual handling.
#include "platform/mfc/Menu.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/TestAnswers.h"
#include "platform/mfc/Wnd.h"

#include <gtest/gtest.h>

namespace {

struct Uninstall {
    ~Uninstall() { tv::RemoveTestAnswers(); }
};

TEST(TestAnswers, MalformedListsAreRefusedWhole)
{
    Uninstall guard;
    for (const char* bad : {"dialog:133", "msgbox:yes", "dialog:1:2:3", "press:1", "msgbox:-1"}) {
        QString error;
        EXPECT_FALSE(tv::InstallTestAnswers(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_TRUE(error.contains(QString::fromLatin1(bad))) << error.toStdString();
    }
    ASSERT_TRUE(tv::InstallTestAnswers(QStringLiteral(" msgbox:6 , dialog:133:1000,")));
    EXPECT_EQ(tv::PendingTestAnswers(), (QStringList{QStringLiteral("msgbox:6"), QStringLiteral("dialog:133:1000")}));
}

TEST(TestAnswers, BoxesAndMenusAreAnsweredInOrderAndOnlyWhenTheNextAnswerFits)
{
    Uninstall guard;
    ASSERT_TRUE(tv::InstallTestAnswers(QStringLiteral("msgbox:7,dialog:130:32777,msgbox:2")));
    EXPECT_EQ(AfxMessageBox(u"Πρώτη;", MB_YESNO), IDNO);
    // The next answer is for a menu: a box now gets its usual (offscreen: default) answer.
    EXPECT_EQ(AfxMessageBox(u"Δεύτερη;", MB_YESNO), IDYES);

    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, u"", u"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 32776, u"Καταγραφή");
    CMenu other;
    ASSERT_TRUE(other.CreatePopupMenu());
    other.AppendMenu(MF_STRING, 32776, u"Καταγραφή");
    other.AppendMenu(MF_STRING, 32777, u"Ρυθμίσεις");
    // A menu without the command is left alone; the one holding it takes the answer.
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 0);
    EXPECT_EQ(other.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 32777);
    EXPECT_EQ(AfxMessageBox(u"Τρίτη;", MB_OKCANCEL), IDCANCEL);
    EXPECT_TRUE(tv::PendingTestAnswers().isEmpty());
    owner.DestroyWindow();
}

} // namespace
