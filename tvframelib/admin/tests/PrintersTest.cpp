// Printers per user: the user selection leads to the user's printers, whose rows always belong
// to that user, whose direct deletion removes only his row, and which Enter does not close.
#include "tvframelib/admin/tests/AdminTestSupport.h"

#include "tvframelib/admin/AdminUsersResource.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/admin/UsersPrt.h"

#include <functional>

namespace {

using tv::test::MessageBoxAnswers;
using tv::test::ModalScript;

class PrintersPerUser : public tv::test::AdminDbTest {
protected:
    void SetUp() override
    {
        tv::test::AdminDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ExecRoot(QStringLiteral("INSERT INTO dbo.PRTSETUP (KPP_PRN, A_A, ONO_EKT) VALUES ('LASER', '1', 'Laser'), ('DOT', '2', 'Κρουστικός')"));
        ExecRoot(QStringLiteral("INSERT INTO dbo.PRTUSERS (UserName, KPP_PRN, USER_PATH, AA) VALUES "
                                "('μαρία', 'LASER', 'LPT1:', 1), ('μαρία', 'DOT', 'C:\\Data\\Εκτ''1.txt', 2), ('admin', 'LASER', 'LPT2:', 1)"));
    }
    // Runs the user selection; `onPrinters` drives the printers' dialog of the chosen user.
    void RunSelection(const char* user, const std::function<void(CUsersPrt*)>& onPrinters)
    {
        CUsers users;
        users.m_pConnection = m_root;
        ModalScript modal([&](CDialog* d) {
            if (m_typing.Answer(d))
                return;
            if (auto* printers = dynamic_cast<CUsersPrt*>(d)) {
                onPrinters(printers);
                printers->EndDialog(IDCANCEL);
                return;
            }
            auto* list = static_cast<CUsers*>(d);
            for (int row = 0; row < list->m_grid.GetItemCount(); ++row) {
                if (list->m_grid.GetItemText(row, 0) == CString(user))
                    list->m_grid.SetFocusedItem(row, TRUE, TRUE);
            }
            d->SendMessage(WM_COMMAND, IDOK, 0);
            d->EndDialog(IDCANCEL);
        });
        users.DoModal();
    }
    QString Printers() { return RootRows(QStringLiteral("SELECT UserName, KPP_PRN, USER_PATH FROM dbo.PRTUSERS ORDER BY UserName, KPP_PRN")); }

    tv::test::CellTyping m_typing;
};

TEST_P(PrintersPerUser, EnterOnAUserShowsHisPrintersAndDoesNotCloseThem)
{
    int shown = 0;
    RunSelection("μαρία", [&](CUsersPrt* printers) {
        ++shown;
        EXPECT_EQ(CString("μαρία"), printers->m_strUserName);
        CString caption;
        printers->GetWindowText(caption);
        EXPECT_EQ(std::string("Χρήστης.μαρία"), caption.toStdString());
        EXPECT_EQ(2, printers->m_grid.GetItemCount());
        EXPECT_EQ(0, printers->m_grid.m_Columns.GetColWidth(0)) << "the user column is hidden";
        EXPECT_EQ(QStringLiteral("60710,33537"), tv::test::CtrlKeyCommands(printers->GetAccelerators(), "OM"));
        printers->SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(printers->IsWindowVisible());
    });
    EXPECT_EQ(1, shown);
}

// A printer is added to the user in the grid as it is typed: the printer's code through its
// lookup, the path and the order; the row is stored under the user whose printers are shown.
TEST_P(PrintersPerUser, ANewPrinterIsTypedIntoTheUsersGrid)
{
    ExecRoot(QStringLiteral("INSERT INTO dbo.PRTSETUP (KPP_PRN, A_A, ONO_EKT) VALUES ('INK', '3', 'Ψεκασμού')"));
    MessageBoxAnswers boxes;
    m_typing.typed = {QStringLiteral("INK"), QStringLiteral("\\\\srv\\Εκτ'3"), QStringLiteral("3")};
    RunSelection("μαρία", [&](CUsersPrt* printers) {
        printers->SendMessage(WM_COMMAND, ID_TARVO_NEW_RC, 0);
        tv::test::PumpFor(50);
        EXPECT_EQ(3, printers->m_grid.GetItemCount());
    });
    EXPECT_TRUE(m_typing.typed.empty()) << "every text reached an editor";
    EXPECT_EQ(std::string(), Texts(boxes).toStdString());
    EXPECT_EQ(std::string("admin,LASER,LPT2:|μαρία,DOT,C:\\Data\\Εκτ'1.txt|μαρία,INK,\\\\srv\\Εκτ'3|μαρία,LASER,LPT1:"), Printers().toStdString());
}

TEST_P(PrintersPerUser, ASavedRowBelongsToTheUserWhateverItsCellHolds)
{
    RunSelection("μαρία", [&](CUsersPrt* printers) {
        CXListCtrl& grid = printers->m_grid;
        grid.m_GenDataEdit.SetConnectionPtr(grid.m_pConnection);
        ASSERT_TRUE(grid.m_GenDataEdit.ADOOpenRecordset(CString("SELECT * FROM dbo.PRTUSERS WHERE 1 = 0")));
        ASSERT_TRUE(grid.m_GenDataEdit.ADOInsertRecord());
        const int row = grid.InsertItem(grid.GetItemCount(), u"");
        const char* cells[] = {"", "DOT", "\\\\srv\\[Εκτ]'2", "3"};   // the printer picked before the user cell is set
        for (int column = 0; column < 4; ++column)
            grid.SetItemText(row, column, CString(cells[column]));
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(1, printers->SendMessage(WM_XLIST_SAVEFIELD, static_cast<WPARAM>(row), column));
        EXPECT_TRUE(grid.m_GenDataEdit.ADOUpdateRecord());
        grid.m_GenDataEdit.ADOCloseRecordset();
    });
    // The two DOT rows tie in the list's order: compared as a set of rows.
    auto rows = [](const QString& joined) {
        QStringList r = joined.split(u'|');
        r.sort();
        return r;
    };
    EXPECT_EQ(rows(QStringLiteral("admin,LASER,LPT2:|μαρία,DOT,C:\\Data\\Εκτ'1.txt|μαρία,DOT,\\\\srv\\[Εκτ]'2|μαρία,LASER,LPT1:")), rows(Printers()));
}

TEST_P(PrintersPerUser, TheDirectDeletionRemovesOnlyTheUsersRowAfterAYes)
{
    struct Case {
        int answer;
        const char* left;
    };
    const Case cases[] = {
        {IDNO, "admin,LASER,LPT2:|μαρία,DOT,C:\\Data\\Εκτ'1.txt|μαρία,LASER,LPT1:"},
        {IDYES, "admin,LASER,LPT2:|μαρία,DOT,C:\\Data\\Εκτ'1.txt"},
    };
    for (const Case& c : cases) {
        MessageBoxAnswers boxes({c.answer});
        RunSelection("μαρία", [](CUsersPrt* printers) {
            for (int row = 0; row < printers->m_grid.GetItemCount(); ++row) {
                if (printers->m_grid.GetItemText(row, 1).Trim() == CString("LASER"))
                    printers->m_grid.SetFocusedItem(row, TRUE, TRUE);
            }
            printers->ItemDelete(TRUE);
        });
        EXPECT_EQ(std::string("Θέλετε να γίνει διαγραφή της εγγραφής;"), Texts(boxes).toStdString());
        EXPECT_EQ(QString::fromUtf8(c.left), Printers());
    }
}

TV_INSTANTIATE_BACKENDS(PrintersPerUser);

} // namespace
