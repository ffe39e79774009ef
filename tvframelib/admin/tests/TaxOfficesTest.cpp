// The tax offices' list: its columns, its rows, and a deletion that asks first.
#include "tvframelib/admin/tests/AdminTestSupport.h"

#include "tvframelib/admin/AdminUsersResource.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/admin/EtairDoy.h"

#include <functional>

namespace {

using tv::test::MessageBoxAnswers;
using tv::test::ModalScript;

// The list works on the root connection. Run closes the dialog itself once the script returns, so
// the scripts only act on the list and leave the closing out.
class TaxOffices : public tv::test::AdminDbTest {
protected:
    void Run(const std::function<void(CEtairDoy*)>& script)
    {
        CEtairDoy dialog;
        dialog.m_pConnection = m_root;
        ModalScript modal([&](CDialog* d) {
            script(static_cast<CEtairDoy*>(d));
            d->EndDialog(IDCANCEL);
        });
        dialog.DoModal();
    }
};

TEST_P(TaxOffices, TheListShowsCodeDescriptionAndTaxisCodeWithTheirLimits)
{
    // In the SQL the code's apostrophe is doubled, so the stored code is Β'[2. Quotes and brackets
    // are in the data to show that the list passes them through unchanged.
    ExecRoot(QStringLiteral("INSERT INTO dbo.PP_DOY (KPP_DOY, PER_DOY, KOD_DOY_TAX) VALUES ('Β''[2', 'ΔΟΥ \"Β\" [Πειραιά]', '1120')"));
    Run([](CEtairDoy* d) {
        CADOListCtrl& list = d->m_List;
        const char* titles[] = {"Kωδικός ΔΟΥ", "Περιγραφή", "Κωδικός ΤΑΧΙS"};
        const int limits[] = {4, 50, 4};
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(std::string(titles[column]), list.m_Columns.GetColTitle(column).toStdString());
            EXPECT_EQ(limits[column], list.m_Columns.GetColLimitText(column));
            EXPECT_EQ(1, list.m_Columns.GetColEditable(column));
        }
        ASSERT_EQ(2, list.GetItemCount());
        QStringList rows;
        for (int row = 0; row < 2; ++row)
            rows << (list.GetItemText(row, 0) + CString(",") + list.GetItemText(row, 1) + CString(",") + list.GetItemText(row, 2)).qt().trimmed();
        // The rows are sorted as text, so the check does not depend on the order in which the list
        // loads them.
        rows.sort();
        EXPECT_EQ(std::string("Α001,ΔΟΥ Α' Αθηνών,1101|Β'[2,ΔΟΥ \"Β\" [Πειραιά],1120"), rows.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(33, d->m_nEntityCode);
    });
}

// A tax office is typed into the list cell by cell and stored when its row is left; each cell
// takes no more than its limit.
TEST_P(TaxOffices, ANewTaxOfficeIsTypedWithinTheLimitsOfItsCells)
{
    MessageBoxAnswers boxes;
    Run([](CEtairDoy* d) {
        d->SendMessage(WM_COMMAND, ID_TARVO_NEW_RC, 0);
        // With a limit of 4, "Γ0031" fills up as Γ003 and the last 1 then replaces the 3, giving
        // Γ001; in the same way "11035" becomes 1105. The description stays below its limit of 50
        // and is stored whole.
        for (const char* typed : {"Γ0031", "ΔΟΥ Γ' Αθηνών", "11035"}) {
            tv::SendText(QString::fromUtf8(typed));
            // Tab ends the cell and moves on. After the third cell it leaves the row, which stores
            // the tax office and opens the next new row.
            tv::SendKey(VK_TAB);
            tv::test::PumpFor(10);
        }
        tv::SendKey(VK_ESCAPE, 0, u'\x1b');   // the list's next new row is not wanted
        tv::test::PumpFor(10);
    });
    // No box may appear: the texts that are too long are cut while typing and not refused when the
    // row is stored.
    EXPECT_EQ(QString(), Texts(boxes));
    // a fifth character takes the place of the fourth, as the edits do at their limit
    EXPECT_EQ(std::string("Α001,ΔΟΥ Α' Αθηνών,1101|Γ001,ΔΟΥ Γ' Αθηνών,1105"),
              RootRows(QStringLiteral("SELECT KPP_DOY, PER_DOY, KOD_DOY_TAX FROM dbo.PP_DOY ORDER BY KPP_DOY")).toStdString());
}

TEST_P(TaxOffices, DeleteAsksAndRemovesTheRowByItsCode)
{
    ExecRoot(QStringLiteral("INSERT INTO dbo.PP_DOY (KPP_DOY, PER_DOY) VALUES ('Β''[2', 'Πειραιά')"));
    // Both answers work on the same two rows, so the no has to come first: it must leave the row
    // that the yes then removes. Α001 stays in both cases, which shows that the deletion is
    // limited to the focused code.
    for (int answer : {IDNO, IDYES}) {
        MessageBoxAnswers boxes({answer});
        Run([](CEtairDoy* d) {
            for (int row = 0; row < d->m_List.GetItemCount(); ++row) {
                // The code is compared without its padding. The deletion works on the focused row,
                // so the focus has to be set before the command is sent.
                if (d->m_List.GetItemText(row, 0).Trim() == CString("Β'[2"))
                    d->m_List.SetFocusedItem(row, TRUE, TRUE);
            }
            d->SendMessage(WM_COMMAND, ID_ADMIN_EDIT_CLEAR, 0);
        });
        EXPECT_EQ(std::string("Θέλετε να γίνει διαγραφή της εγγραφής;"), Texts(boxes).toStdString());
        EXPECT_EQ(answer == IDYES ? std::string("Α001") : std::string("Α001|Β'[2"),
                  RootRows(QStringLiteral("SELECT KPP_DOY FROM dbo.PP_DOY ORDER BY KPP_DOY")).toStdString());
    }
}

TV_INSTANTIATE_BACKENDS(TaxOffices);

} // namespace
