// The other-parameters card and the metering-date question: what they show, what OK does and
// what they hand back.
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/params/HyAskKatametDT.h"
#include "tvframelib/params/Params2Resource.h"
#include "tvframelib/params/PrmLoipesParam.h"

#include "platform/win32/Locale.h"

#include <gtest/gtest.h>

namespace {

// Drives two small dialogs through their own controls and checks their results after DoModal
// returns. The parameters card reads its date from STO_ETA over the root connection, while the
// metering dialog gets the company connection and hands its dates back in members. In both, the
// commands are sent with SendMessage, so their effect can be checked on the next line.
class ParamCards : public tv::test::FrameworkDbTest {};

TEST_P(ParamCards, OtherParametersShowTheConversionDateAndOnlyCancelCloses)
{
    // The first pass shows this value; the DELETE at the end of the loop removes the row, so the
    // second pass shows an empty edit.
    ExecRoot(QStringLiteral("UPDATE dbo.STO_ETA SET VAL = '20240131' WHERE NAME = 'AHME_DHM_CONV_MDB'"));
    for (const char* expected : {"20240131", ""}) {
        SCOPED_TRACE(expected);
        CPrmLoipesParam card;
        card.m_pConnection = RootConnection();
        bool openAfterOk = false;
        tv::test::ModalScript modal([&](CDialog* d) {
            CWnd* edit = d->GetDlgItem(IDC_LOIPES_CONV_DATE);
            CString shown;
            edit->GetWindowText(shown);
            EXPECT_EQ(CString(expected), shown);
            // The date is for display and cannot be changed in this card.
            EXPECT_FALSE(edit->IsWindowEnabled());
            d->SendMessage(WM_COMMAND, IDOK, 0);
            // Taken right after OK was handled, while the card must still be up; the Cancel that
            // follows is what ends it.
            openAfterOk = d->IsWindowVisible();
            d->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(IDCANCEL, card.DoModal());
        EXPECT_TRUE(openAfterOk);
        ExecRoot(QStringLiteral("DELETE FROM dbo.STO_ETA WHERE NAME = 'AHME_DHM_CONV_MDB'"));
    }
}

TEST_P(ParamCards, MeteringDatesAreCheckedAndHandedBack)
{
    // The typed dates are read by the user's locale. With the Greek profile the day comes first,
    // so 01/11/26 is 1 November and is handed back as 20261101.
    tv::ScopedUserLocale locale{tv::GreekWindowsProfile()};
    struct Case {
        const char* from;
        const char* to;
        int scope;
        INT_PTR result;
        const char* fromText;
        const char* toText;
    };
    // 31 February does not exist, so the second case must leave both date strings empty although
    // its other date is valid.
    const Case cases[] = {
        {"01/11/26", "01/12/26", 1, IDOK, "20261101", "20261201"},
        {"31/02/26", "01/12/26", 0, IDCANCEL, "", ""},   // invalid from date: the dialog stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        tv::test::MessageBoxAnswers boxes;
        CHyAskKatametDT dialog;
        dialog.m_pConnection = CompanyConnection();
        tv::test::ModalScript modal([&](CDialog* d) {
            auto* ask = static_cast<CHyAskKatametDT*>(d);
            // The scope box offers two choices with the first one preset; the valid case picks
            // index 1 to show that the choice is really handed back.
            EXPECT_EQ(2, ask->m_cbScope.GetCount());
            EXPECT_EQ(0, ask->m_cbScope.GetCurSel());
            ask->m_edApo.SetWindowTextA(CString(c.from));
            ask->m_edEos.SetWindowTextA(CString(c.to));
            ask->m_cbScope.SetCurSel(c.scope);
            d->SendMessage(WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(c.result, dialog.DoModal());
        EXPECT_EQ(CString(c.fromText), dialog.m_strApo);
        EXPECT_EQ(CString(c.toText), dialog.m_strEos);
        if (c.result == IDOK) {
            EXPECT_EQ(c.scope, dialog.m_nScope);
            // The two-digit year 26 has to arrive as 2026 in the date structure as well as in the
            // text.
            EXPECT_EQ(2026, dialog.m_dtEos.wYear);
            EXPECT_EQ(0u, boxes.Count());
        } else {
            // One box for the bad date, and none for the valid pair above.
            EXPECT_EQ(1u, boxes.Count());
        }
    }
}

TV_INSTANTIATE_BACKENDS(ParamCards);

} // namespace
