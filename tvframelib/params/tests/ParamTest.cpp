// Controls and lists set up from a fixture dictionary: masks, limits, texts and names of the
// controls, the confirmation field, dictionary columns of a list, and the column adjustments.
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/FrameworkExceptions.h"
#include "tvframelib/controls/XCheck.h"
#include "tvframelib/controls/XDateTimeCtrl.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/controls/XTabCtrl.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/lists/Column.h"
#include "tvframelib/params/GetPrmCtrl.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/controls/ParamsMessages.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/Exception.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A dictionary of two tables, PELATES and PROIONTA, loaded into the session's catalogue.
class ParamDictionary : public tv::test::FrameworkDbTest {
protected:
    // Stores the dictionary rows first and loads the catalogue from them afterwards, then creates
    // the window and edit box that the control tests fill in. A row added after the loads would
    // not be in the catalogue that these tests read.
    void SetUp() override
    {
        tv::test::FrameworkDbTest::SetUp();
        // The base set-up can skip the test or fail. Returning here keeps the inserts from running
        // without a prepared database, and TearDown copes with the window that was never created.
        if (IsSkipped() || HasFatalFailure())
            return;
        // MsgID is what zFIELDS.PERIGR_ID points at: 5 describes PERIGR, 6 describes KOD and 7
        // describes TIMH. The tests find Status again as a control's message text, ToolTip as its
        // tip and PrnLabel as a list column's title, so each text differs enough to tell which
        // column it came from.
        ExecRoot(QStringLiteral(
            "INSERT INTO dbo.zMessages_App (LangID, TABLENAME, MsgID, Prompt, MSG_LABEL, ToolTip, PrnLabel, Status) VALUES "
            "(1253, 'PELATES', 101, 'Πελάτες', NULL, NULL, NULL, NULL), "
            "(1253, 'PELATES', 5, 'Επωνυμία', 'Επωνυμία', 'Η επωνυμία του πελάτη', 'ΕΠΩΝΥΜΙΑ', 'Γράψτε την επωνυμία'), "
            "(1253, 'PELATES', 6, 'Κωδικός', 'Κωδικός', 'Ο κωδικός', 'ΚΩΔ.', 'Γράψτε τον κωδικό'), "
            "(1253, 'PROIONTA', 7, 'Τιμή', 'Τιμή', 'Η τιμή', 'ΤΙΜΗ', 'Γράψτε την τιμή')"));
        // SQL_TEXT is NULL for both tables, yet ExecDlg on PELATES still lists all the rows of
        // that table in the lookup test.
        ExecRoot(QStringLiteral("INSERT INTO dbo.zTABLES (TABLENAME, PERIGR_ID, TITLE_ID, SXOLIO, SQL_TEXT) VALUES "
                                "('PELATES', NULL, NULL, NULL, NULL), ('PROIONTA', NULL, NULL, NULL, NULL)"));
        // The values are chosen for their edge cases: a picture with blanks around it, a picture
        // of blanks only, a negative COLKEY, a lower-case ALIGN, and VISIBLE values of 2 and 0.
        // POLI and AFM have no PERIGR_ID and so no texts. Changing a row here changes expected
        // numbers in several tests, such as the widths 60 and 200 that add up to 260.
        ExecRoot(QStringLiteral(
            "INSERT INTO dbo.zFIELDS (TABLENAME, FLDNAME, FLDTYPE, FLDLEN, FLDDEC, PERIGR_ID, EDT_PICTURE, PRN_PICTURE, WIDTH, OK_SORT, "
            "OK_DEF_SORT, SXOLIO, FLDORDER, ALIGN, COLKEY, VISIBLE) VALUES "
            "('PELATES', 'KOD', 200, 8, 0, 6, ' @! ', NULL, 60, 1, 1, NULL, 1, 'L', -3, 1), "
            "('PELATES', 'PERIGR', 200, 40, 0, 5, '   ', '@S30', 200, 0, 0, NULL, 2, 'r', 0, 1), "
            "('PELATES', 'POLI', 200, 30, 0, NULL, NULL, NULL, 80, 0, 0, NULL, 3, 'C', 0, 2), "
            "('PELATES', 'AFM', 200, 9, 0, NULL, NULL, NULL, 80, 0, 0, NULL, 4, 'L', 0, 0), "
            "('PROIONTA', 'TIMH', 5, 14, 2, 7, '#,###.##', NULL, 90, 0, 0, NULL, 1, 'R', 1, 1)"));
        // The memory model is static and shared by all tests of the process, so its value is kept
        // before being overwritten.
        m_model = CTVSession::m_eMemoryModel;
        CTVSession::m_eMemoryModel = CTVSession::MemoryModelLoadAll;
        // The three loads have to come after the inserts above, because they read those tables
        // through the root connection.
        CTVSession::m_GenMsgs.LoadMsgs(RootConnection(), CString());
        CTVSession::m_GenMsgs.LoadTables(RootConnection());
        CTVSession::m_GenMsgs.LoadFlds(RootConnection(), CString());
        // The form has no WS_VISIBLE and stays hidden until a test shows it. It must exist before
        // the edit box, which is created as its child.
        form.CreateEx(0, u"", u"Καρτέλα", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr);
        edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 150, 32), &form, 101);
    }
    void TearDown() override
    {
        // Destroying the form also destroys its child windows, including those a test added
        // itself. The handle is null when SetUp returned early.
        if (form.GetSafeHwnd())
            form.DestroyWindow();
        CTVSession::m_eMemoryModel = m_model;
        tv::test::FrameworkDbTest::TearDown();
    }

    // The initial value is what TearDown writes back when SetUp returned before saving the real
    // one.
    CTVSession::eMemoryModel m_model = CTVSession::MemoryModelLoadAll;
    CWnd form;
    CXEdit edit;
};

// A CParam holds one open dictionary at a time, and CloseFields is the way to move on to another
// table.
TEST_P(ParamDictionary, OpenFieldsKeepsTheFirstTableUntilClosed)
{
    CParam param;
    EXPECT_FALSE(param.OpenFields(CString("   ")));
    EXPECT_FALSE(param.m_bFieldsOpen);
    // The trailing blanks are dropped, so the table name reads back as PELATES.
    EXPECT_TRUE(param.OpenFields(CString("PELATES  ")));
    EXPECT_EQ(CString("PELATES"), param.GetTblName());
    // TRUE means that a dictionary is open, not that it is the one asked for: PELATES stays in
    // place until CloseFields.
    EXPECT_TRUE(param.OpenFields(CString("PROIONTA")));
    EXPECT_EQ(CString("PELATES"), param.GetTblName());
    EXPECT_TRUE(param.CloseFields());
    EXPECT_TRUE(param.OpenFields(CString("PROIONTA")));
    EXPECT_EQ(CString("PROIONTA"), param.GetTblName());
}

// Checks how the raw zFIELDS values turn into FLDINFO, and which table answers for a field: the
// open one, one recorded with SetColTable, or none.
TEST_P(ParamDictionary, FieldRecordsFollowTheStoredFlags)
{
    CParam param;
    ASSERT_TRUE(param.OpenFields(CString("PELATES")));
    struct Case {
        const char* field;
        int align, colKey, visible, sort, type, len;
        const char* prompt;
    };
    // ALIGN gives 0 for L and 1 for C, while the lower-case r is not taken as right and also gives
    // 0. NOSUCH shows the defaults of an unknown field: type 200, length 0 and no prompt.
    const Case cases[] = {
        {"kod", 0, 0, 1, 1, 200, 8, "Κωδικός"},       // COLKEY -3 is 0
        {"PERIGR", 0, 0, 1, 0, 200, 40, "Επωνυμία"},  // lower-case r: left
        {"POLI", 1, 0, 0, 0, 200, 30, ""},            // VISIBLE 2 is not visible
        {"NOSUCH", 0, 0, 0, 0, 200, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const CParam::FLDINFO info = param.GetFieldInfo(CString(c.field));
        // The name comes back in upper case whatever was asked for, so kod finds KOD and is
        // returned as KOD. An unknown field also gets its name back.
        CString upper(c.field);
        upper.MakeUpper();
        EXPECT_EQ(upper, info.strFldName);
        EXPECT_EQ(c.align, info.nAlign);
        EXPECT_EQ(c.colKey, info.nColKey);
        EXPECT_EQ(c.visible, info.bVisible);
        EXPECT_EQ(c.sort, info.bSort);
        EXPECT_EQ(c.type, info.nFldType);
        EXPECT_EQ(c.len, info.nFldLen);
        EXPECT_EQ(CString(c.prompt), info.strPrompt);
    }

    // A field recorded under another table is described by that table's dictionary; the key is
    // exact, so the upper-case name falls back on the current table.
    param.SetColTable(CString("timh"), CString("PROIONTA"));
    // The 5 is the FLDTYPE of TIMH in PROIONTA. PELATES has no TIMH, so the upper-case name ends
    // at the default type 200.
    EXPECT_EQ(5, param.GetFieldInfo(CString("timh")).nFldType);
    EXPECT_EQ(200, param.GetFieldInfo(CString("TIMH")).nFldType);

    // Without an open dictionary even KOD gives the default type, and the name stays empty, unlike
    // an unknown field of an open one. GetTableInfo needs no open dictionary: it lists the fields
    // by table name in FLDORDER, hidden ones included.
    CParam closed;
    EXPECT_EQ(200, closed.GetFieldInfo(CString("KOD")).nFldType);
    EXPECT_TRUE(closed.GetFieldInfo(CString("KOD")).strFldName.IsEmpty());
    EXPECT_TRUE(closed.GetTableInfo(CString("  ")).strFields.IsEmpty());
    EXPECT_EQ(CString("KOD,PERIGR,POLI,AFM"), closed.GetTableInfo(CString("PELATES")).strFields);
}

// The same edit box is set up several times in a row, so every pass must also replace what the
// pass before left in it.
TEST_P(ParamDictionary, TextBoxTakesMaskLimitTextsAndNames)
{
    CParam param;
    ASSERT_TRUE(param.OpenFields(CString("PELATES")));
    // A limit of 0 means that the length is not checked for that case.
    struct Case {
        const char* field;
        const char* defaultPicture;
        const char* mask;
        UINT limit;
        UINT message;
        const char* status;
        const char* tip;
    };
    // KOD's stored picture is trimmed to @!. PERIGR's picture is blank after trimming, so the
    // caller's @S20 takes its place, while the limit still comes from FLDLEN 40. NOSUCH has
    // neither picture nor default and ends with an empty mask.
    const Case cases[] = {
        {"KOD", "", "@!", 8, 6, "Γράψτε τον κωδικό", "Ο κωδικός"},
        {"PERIGR", "@S20", "@S20", 40, 5, "Γράψτε την επωνυμία", "Η επωνυμία του πελάτη"},   // blank picture
        {"NOSUCH", "", "", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The call succeeds for an unknown field too. As NOSUCH follows PERIGR, its empty texts
        // and message 0 show that the earlier ones were cleared.
        EXPECT_TRUE(param.InitTextBox(&edit, CString(c.field), 201, 59001, &form, CString(c.defaultPicture)));
        EXPECT_EQ(CString(c.mask), edit.GetOriginalMask());
        if (c.limit > 0) {
            EXPECT_EQ(c.limit, edit.GetLimitText());
        }
        EXPECT_EQ(c.message, edit.m_nMessageID);
        EXPECT_EQ(CString(c.status), edit.GetMessageStr());
        EXPECT_EQ(CString(c.tip), edit.m_strTipText);
        // The field name is kept as the caller gave it, even when the dictionary has no such
        // field, together with the table that is open.
        EXPECT_EQ(CString(c.field), edit.m_strFieldName);
        EXPECT_EQ(CString("PELATES"), edit.m_strTableName);
        EXPECT_EQ(201u, edit.GetLabelID(0));
    }

    // This variant takes its texts, limit and message number from the arguments instead of the
    // dictionary. The picture is trimmed here as well.
    EXPECT_TRUE(param.InitTextBox2(&edit, CString("Κατάσταση"), CString("Συμβουλή"), 12, 0, 77, CString(" @! ")));
    EXPECT_EQ(CString("@!"), edit.GetOriginalMask());
    EXPECT_EQ(12u, edit.GetLimitText());
    EXPECT_EQ(77u, edit.m_nMessageID);
    // Both names were set by the loop above, so finding them empty shows that InitTextBox2 resets
    // them.
    EXPECT_TRUE(edit.m_strFieldName.IsEmpty() && edit.m_strTableName.IsEmpty());
}

TEST_P(ParamDictionary, OtherControlsTakeTextsAndTheirOwnSettings)
{
    CParam param;
    ASSERT_TRUE(param.OpenFields(CString("PELATES")));

    // The check box and the colour picker are set up without a window; only the date control below
    // needs one.
    CXCheck check;
    EXPECT_TRUE(param.InitCheckBox(&check, CString("PERIGR"), 202, 59001));
    EXPECT_EQ(5u, check.m_nMessageID);
    EXPECT_EQ(CString("Η επωνυμία του πελάτη"), check.m_strTipText);
    EXPECT_EQ(CString("PELATES"), check.m_strTableName);

    // The dictionary field gives no colours: the labels, the magenta automatic colour, the white
    // current colour and the ten columns are what InitColorPicker sets or leaves for KOD.
    CColourPicker picker;
    EXPECT_TRUE(param.InitColorPicker(&picker, CString("KOD"), 203, 59001));
    EXPECT_EQ(CString("Automatic"), picker.GetAutomaticLabel());
    EXPECT_EQ(RGB(0xFF, 0x00, 0xFF), picker.GetAutomaticColor());
    EXPECT_EQ(CString("Other"), picker.GetOtherLabel());
    EXPECT_FALSE(picker.IsAltColorDlg());
    EXPECT_EQ(RGB(0xFF, 0xFF, 0xFF), picker.GetColor());
    EXPECT_EQ(10, picker.GetColumnsNumber());

    CXDateTimeCtrl date;
    // The date is read back from the control itself, so the window has to exist before
    // InitDateTime sets the value.
    date.Create(WS_CHILD | WS_VISIBLE, CRect(10, 40, 150, 62), &form, 102);
    // The initial value is read as year, month and day without separators: 20090515 is 15 May
    // 2009.
    EXPECT_TRUE(param.InitDateTime(&date, CString("KOD"), 204, 59001, CString("20090515")));
    SYSTEMTIME shown{};
    date.GetTime(&shown);
    EXPECT_EQ(2009, shown.wYear);
    EXPECT_EQ(5, shown.wMonth);
    EXPECT_EQ(15, shown.wDay);
    // None of the three parts can be negative, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(0, shown.wHour + shown.wMinute + shown.wSecond);
    // The message number stays 0 although KOD's message is 6; only the texts are taken over for a
    // date control.
    EXPECT_EQ(0u, date.m_nMessageID);
    EXPECT_EQ(CString("Γράψτε τον κωδικό"), date.GetMessageStr());
}

TEST_P(ParamDictionary, ConfirmationFieldTakesOnlyYesOrNo)
{
    // No dictionary is opened: the prompt and the mask of a confirmation field come from
    // InitConfirmCtrl itself, and no field name is recorded.
    CParam param;
    EXPECT_TRUE(param.InitConfirmCtrl(&edit, 205, 59001, nullptr));
    EXPECT_EQ(CString("Εισάγετε Ναι Οχι"), edit.GetMessageStr());
    EXPECT_EQ(CString("@!A"), edit.GetOriginalMask());
    EXPECT_TRUE(edit.m_strFieldName.IsEmpty());
    struct Case {
        char16_t typed;
        bool accepted;
    };
    // Lower and upper case are both taken. Y is a letter and 1 is a digit, and both are refused,
    // so the choice is narrower than letters alone.
    const Case cases[] = {{u'ν', true}, {u'Ο', true}, {u'n', true}, {u'Y', false}, {u'1', false}};
    form.ShowWindow(SW_SHOW);
    for (const Case& c : cases) {
        // The trace shows the character's code, for instance 110 for n.
        SCOPED_TRACE(static_cast<int>(c.typed));
        // A new collector for each character takes any box that a refusal may raise, so that none
        // waits for a user.
        tv::test::MessageBoxAnswers boxes;
        edit.SetFocus();
        // Emptied before each character; otherwise an accepted letter would remain and make the
        // next refusal look like an acceptance.
        edit.SetWindowText(CString());
        edit.SendMessage(WM_CHAR, c.typed, 1);
        CString text;
        edit.GetWindowText(text);
        // Blanks do not count as an accepted character, so the text is trimmed before the test for
        // emptiness.
        text.Trim();
        EXPECT_EQ(c.accepted, !text.IsEmpty()) << text.toStdString();
    }
}

// Follows one column set from the dictionary through the caller's adjustments. The order matters:
// widths are moved between columns first, and ReInitColumns then lays the maps over the result.
TEST_P(ParamDictionary, DictionaryColumnsOfAList)
{
    CParam param;
    ASSERT_TRUE(param.OpenFields(CString("PELATES")));   // the listed fields are read from the open dictionary
    CColumn columns;
    // The list may hold quotes, blanks and empty entries: this one has three entries, and the
    // blank one in the middle is skipped, which leaves KOD and PERIGR.
    param.AddZFields(&columns, CString("PELATES"), CString("'KOD', ,PERIGR"));
    ASSERT_EQ(2, columns.GetCount());
    EXPECT_TRUE(param.m_bCustomFields);
    EXPECT_EQ(CString("KOD"), columns.GetColField(0));
    EXPECT_EQ(CString("ΚΩΔ."), columns.GetColTitle(0));
    EXPECT_EQ(CString("PERIGR"), columns.GetColField(1));
    // A list column takes PRN_PICTURE, here @S30, where a text box uses EDT_PICTURE.
    EXPECT_EQ(CString("@S30"), columns.GetColPicture(1));
    // KOD's COLKEY of -3 counts as 0 and PERIGR's is 0, so no column is a key until column 0 is
    // made one.
    EXPECT_EQ(1, columns.GetColKey(0)) << "column 0 becomes the key when none is";

    // Naming a hidden field does not show it. With no columns at all there is also no column 0 to
    // turn into a key.
    CColumn hidden;
    param.AddZFields(&hidden, CString("PELATES"), CString("POLI,AFM"));
    EXPECT_EQ(0, hidden.GetCount());
    EXPECT_EQ(0, hidden.CountKeyCols());

    // An empty list stands for all visible fields of the table. The flag follows the latest call,
    // so it drops back to FALSE here after the two explicit lists.
    CColumn all;
    param.AddZFields(&all, CString("PELATES"), CString());
    EXPECT_FALSE(param.m_bCustomFields);
    EXPECT_EQ(2, all.GetCount());   // POLI and AFM are hidden

    // The caller's adjustments: hidden widths move to the target column, then the maps apply.
    param.SetCustomWidths(CString("PERIGR"), CString(" KOD , NOSUCH,"));
    // KOD gives up its width of 60 to PERIGR, which grows from 200 to 260. NOSUCH and the empty
    // entry after the last comma change nothing.
    param.InitZeroColWidths(&columns);
    EXPECT_EQ(0, columns.GetColWidth(0));
    EXPECT_EQ(260, columns.GetColWidth(1));
    param.SetGrdFields(CString("'KOD','PERIGR'"), 1);
    // The maps are keyed by field name. KOD's width has gone from 60 to 0 by now, and the map's 33
    // replaces that 0 when the columns are set up again.
    param.m_mapColWidths.SetAt(CString("KOD"), 33);
    param.m_mapColMasks.SetAt(CString("PERIGR"), CString("@!"));
    param.ReInitColumns(&columns);
    EXPECT_EQ(33, columns.GetColWidth(0));
    EXPECT_EQ(CString("@!"), columns.GetColMask(1));
}

// Only a connection is given beforehand. InitGrid finds the dictionary columns of PROIONTA by
// itself and leaves no dictionary open behind it.
TEST_P(ParamDictionary, GridOfAFormTakesItsTableAndQuery)
{
    CParam param;
    param.SetConnectionPtr(RootConnection());
    CADOListCtrl list;
    EXPECT_TRUE(param.InitGrid(&list, CString("PROIONTA"), CString("SELECT * FROM PROIONTA"), CString(), TRUE));
    EXPECT_EQ(CString("SELECT * FROM PROIONTA"), list.m_strDefSQL);
    EXPECT_EQ(CString("PROIONTA"), list.m_strDefTable);
    EXPECT_EQ(CString("PROIONTA"), list.m_strParamGroup);
    EXPECT_EQ(76, param.m_nMode);
    EXPECT_FALSE(param.m_bFieldsOpen);
    // Asserted rather than expected, because the lines below read column 0.
    ASSERT_EQ(1, list.m_Columns.GetCount());
    EXPECT_EQ(CString("ΤΙΜΗ"), list.m_Columns.GetColTitle(0));
    // TIMH is stored with ALIGN R, which gives 2, and its COLKEY of 1 is kept as it is.
    EXPECT_EQ(2, list.m_Columns.GetColAlign(0));
    EXPECT_EQ(1, list.m_Columns.GetColKey(0));
}

// Runs the next lookup dialog with `script`; the dialog is the copy the run shows.
INT_PTR WithLookup(const std::function<void(CGetPrmDlg&)>& script, const std::function<BOOL()>& run)
{
    // The script object must live until run() returns, because the dialog opens inside that call.
    tv::test::ModalScript modal([&](CDialog* d) {
        // The cast makes any other dialog fail the test here. The assertion leaves only this
        // lambda, so the caller still gets the result of run().
        auto* lookup = dynamic_cast<CGetPrmDlg*>(d);
        ASSERT_NE(lookup, nullptr);
        // Switched off before the script starts, so that user rights play no part in what it does.
        lookup->m_bCheckRights = FALSE;
        script(*lookup);
    });
    return run();
}

// The same CParam is used for a confirmed and then a cancelled run, and further objects take a
// caller's query, a code and description list, and an unknown mode.
TEST_P(ParamDictionary, LookupRunsKeepTheChosenRow)
{
    // The dictionary only describes PELATES. The lookup selects real rows, so the table itself has
    // to be created too.
    ExecRoot(QStringLiteral("CREATE TABLE PELATES (KOD varchar(8) NOT NULL PRIMARY KEY, PERIGR varchar(40) NULL, POLI varchar(30) NULL, "
                            "AFM varchar(9) NULL)"));
    ExecRoot(QStringLiteral("INSERT INTO PELATES VALUES ('Π01', 'Παπαδόπουλος', 'Αθήνα', '1'), ('Π02', 'Γεωργίου', 'Πάτρα', '2'), "
                            "('Π03', 'O''Neil', 'Βόλος', '3')"));
    ExecRoot(QStringLiteral("CREATE TABLE POLEIS (KPOLEIS varchar(5) NOT NULL PRIMARY KEY, PERIGR varchar(40) NULL)"));
    ExecRoot(QStringLiteral("INSERT INTO POLEIS VALUES ('ΑΘ', 'Αθήνα'), ('ΠΑ', 'Πάτρα')"));

    // Dictionary columns over the table's own query; the hidden fields give no column.
    CParam lookup;
    // Filled by the script while the dialog is open and compared after it has closed.
    int rows = 0;
    int columns = 0;
    EXPECT_TRUE(WithLookup(
        [&](CGetPrmDlg& d) {
            rows = d.m_Grid.GetItemCount();
            columns = d.m_Grid.m_Columns.GetCount();
            // Rows count from 0, so this is the second one, Π02.
            d.m_Grid.SetFocusedItem(1, TRUE, TRUE);
            d.SendMessage(WM_COMMAND, IDOK, 0);
        },
        [&] { return lookup.ExecDlg(CString("PELATES"), RootConnection()); }));
    EXPECT_EQ(3, rows);
    // Of the table's four fields only KOD and PERIGR are visible in the dictionary.
    EXPECT_EQ(2, columns);
    EXPECT_EQ(CString("Π02"), lookup.GetSelect(0));
    EXPECT_EQ(CString("Π02"), lookup.GetMultiSel(0));
    EXPECT_FALSE(lookup.m_bFieldsOpen);

    // A cancelled run keeps the previous result; the caller's query wins over the table's.
    EXPECT_FALSE(WithLookup([](CGetPrmDlg& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); },
                            [&] { return lookup.ExecDlg(CString("PELATES"), RootConnection()); }));
    EXPECT_EQ(CString("Π02"), lookup.GetSelect(0));
    CParam own;
    // No row is focused by the script: confirming straight away returns the only row that the
    // query gives.
    EXPECT_TRUE(WithLookup(
        [&](CGetPrmDlg& d) {
            rows = d.m_Grid.GetItemCount();
            d.SendMessage(WM_COMMAND, IDOK, 0);
        },
        [&] { return own.ExecSqlDlg(CString("PELATES"), RootConnection(), CString("SELECT * FROM PELATES WHERE KOD = 'Π03'")); }));
    EXPECT_EQ(1, rows);
    EXPECT_EQ(CString("Π03"), own.GetSelect(0));

    // Code and description: two columns over the table's "K" + name code.
    CParam codes;
    CString titles;
    // POLEIS has no dictionary rows, so the two titles and the field name come from this form of
    // ExecDlg. The code field is K followed by the table name: POLEIS gives KPOLEIS.
    EXPECT_TRUE(WithLookup(
        [&](CGetPrmDlg& d) {
            titles = d.m_Grid.m_Columns.GetColTitle(0) + CString("|") + d.m_Grid.m_Columns.GetColField(0) + CString("|") +
                     d.m_Grid.m_Columns.GetColTitle(1);
            d.m_Grid.SetFocusedItem(1, TRUE, TRUE);
            d.SendMessage(WM_COMMAND, IDOK, 0);
        },
        [&] { return codes.ExecDlg(CString("Πόλεις"), CString("POLEIS"), 40, 5, RootConnection()); }));
    EXPECT_EQ(CString("Κωδικός|KPOLEIS|Περιγραφή"), titles);
    EXPECT_EQ(CString("ΠΑ"), codes.GetSelect(0));

    // No script is installed here, as the call has to return without opening a dialog.
    CParam wrong;
    EXPECT_FALSE(wrong.ExecDlg(5, RootConnection())) << "an unknown mode shows nothing";
}

// Checks the two query templates of a lookup field and the settings that it takes from the
// dictionary, without opening its dialog.
TEST_P(ParamDictionary, LookupFieldTakesTemplatesAndItsDialog)
{
    CParam param;
    param.m_bInitLookup = FALSE;
    ASSERT_TRUE(param.OpenFields(CString("PELATES")));
    // The join text follows the table name in the check query, giving PELATES P, and does not
    // appear in the browse query.
    param.m_strJoin = CString("P");
    CGetPrmCtrl field;
    EXPECT_TRUE(param.InitGetPrmCtrl(&field, CString("KOD"), CString("PELATES"), CString("KOD"), CString("PERIGR"), 201, 0, 59001,
                                     FALSE, FALSE, CString(), TRUE));
    EXPECT_EQ(CString("SELECT * FROM PELATES P WHERE KOD IN (" PRM_SQL_VALUE ")"), field.m_strCheckSQL);
    EXPECT_EQ(CString("SELECT * FROM PELATES WHERE KOD LIKE " PRM_SQL_VALUE), field.m_strBrowseSQL);
    EXPECT_EQ(CString("PELATES"), field.GetParamTable()) << "no parameter table: the searched one";
    // The 8 is KOD's FLDLEN and the mask is its trimmed EDT_PICTURE, just as for a plain text box.
    EXPECT_EQ(8u, field.GetLimitText());
    EXPECT_EQ(CString("@!"), field.GetOriginalMask());
    EXPECT_TRUE(field.m_Dlg.IsCommandDisabled(ID_TARVO_NEW));
    EXPECT_EQ(CString("KOD"), field.m_strField);
    EXPECT_EQ(CString("PELATES"), field.m_strTable);
}

// Runs a browse from end to end: the typed prefix becomes a query, the dialog shows its rows, and
// the chosen row fills the code and its description.
TEST_P(ParamDictionary, BrowseOfADictionaryFieldRunsTheParameterEngine)
{
    ExecRoot(QStringLiteral("CREATE TABLE PELATES (KOD varchar(8) NOT NULL PRIMARY KEY, PERIGR varchar(40) NULL, POLI varchar(30) NULL, "
                            "AFM varchar(9) NULL)"));
    ExecRoot(QStringLiteral("INSERT INTO PELATES VALUES ('Α01', 'Αλεξίου', 'Αθήνα', '1'), ('Π01', 'Παπαδόπουλος', 'Αθήνα', '2'), "
                            "('Π02', 'Γεωργίου', 'Πάτρα', '3'), ('Π03', 'Νικολάου', 'Βόλος', '4')"));
    CEdit descr;
    // The ID 202 is the one passed to InitGetPrmCtrl below, and this is the box that receives the
    // PERIGR of the chosen row.
    descr.Create(WS_CHILD | WS_VISIBLE, CRect(160, 40, 380, 62), &form, 202);
    CGetPrmCtrl field;
    field.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 40, 150, 62), &form, 102);
    CParam param;
    param.SetConnectionPtr(RootConnection());
    ASSERT_TRUE(param.OpenFields(CString("PELATES")));
    ASSERT_TRUE(param.InitGetPrmCtrl(&field, CString("KOD"), CString("PELATES"), CString("KOD"), CString("PERIGR"), 201, 202,
                                     59001, FALSE, FALSE, CString(), FALSE));
    // Set on the field's own dialog before the browse; WithLookup sets it again on the dialog that
    // is actually shown.
    field.m_Dlg.m_bCheckRights = FALSE;
    tv::test::MessageBoxAnswers boxes;
    field.CWnd::SetWindowText(CString("Π0")); // typed: no check yet

    // The typed prefix: its rows, its text as the row selected after loading; the dictionary's
    // columns and caption; then the chosen row comes back into the field.
    CString initSel, sql, titles, caption;
    int rows = 0;
    // The browse template ends in LIKE, and Π0 is filled in as 'Π0%'. That matches Π01, Π02 and
    // Π03 but not Α01, hence three rows out of four.
    ASSERT_TRUE(WithLookup(
        [&](CGetPrmDlg& d) {
            initSel = d.m_Grid.m_strInitSel;
            sql = d.m_Grid.m_strDefSQL;
            rows = d.m_Grid.GetItemCount();
            for (int i = 0; i < d.m_Grid.m_Columns.GetCount(); ++i)
                titles += (i ? CString("|") : CString()) + d.m_Grid.m_Columns.GetColTitle(i);
            EXPECT_EQ(d.GetMenuID(), 5010u) << "the lookup menu";
            // Index 2 is the last of the three rows, Π03.
            d.m_Grid.SetFocusedItem(2, TRUE, TRUE);
            d.SendMessage(WM_COMMAND, IDOK, 0);
        },
        [&] { return field.ExecuteBrowse(0); }));
    EXPECT_EQ(CString("Π0"), initSel);
    EXPECT_EQ(CString("SELECT * FROM PELATES WHERE KOD LIKE 'Π0%'"), sql);
    EXPECT_EQ(3, rows);
    EXPECT_EQ(CString("ΚΩΔ.|ΕΠΩΝΥΜΙΑ"), titles) << "the visible dictionary fields, with their print labels";
    CString code, shown;
    field.GetWindowText(code);
    descr.GetWindowText(shown);
    EXPECT_EQ(CString("Π03"), code);
    EXPECT_EQ(CString("Νικολάου"), shown);
    // The chosen code has to agree in three places: the text on screen, the bound value and the
    // list of selected entries.
    EXPECT_EQ(CString("Π03"), field.m_strBoundValue);
    // GetHead needs a list that is not empty, so the count is asserted first.
    ASSERT_GE(field.m_lstSelected.GetCount(), 1);
    EXPECT_EQ(CString("Π03"), field.m_lstSelected.GetHead());
    EXPECT_EQ(0u, boxes.Count());
}

// Fills the result members by hand, so it needs neither a database nor a dialog.
TEST(ParamResults, GetSelectReadsTheListAndRefusesAnEntryPastItsEnd)
{
    CParam param;
    // While nothing has been chosen, any entry number, here 3, gives an empty text instead of an
    // exception.
    EXPECT_EQ(CString(), param.GetSelect(3));   // nothing chosen yet
    param.m_strSelected = CString("A,B");
    param.m_lstSelected.AddTail(CString("A"));
    param.m_lstSelected.AddTail(CString("Άλφα"));
    // Entry 0 is the whole m_strSelected, A,B, and not the head of the list. Entry 1 is read from
    // the list at index 1, its second item.
    EXPECT_EQ(CString("A,B"), param.GetSelect(0));
    EXPECT_EQ(CString("Άλφα"), param.GetSelect(1));
    // The list holds two items, so 2 is the first number past its end.
    EXPECT_TRUE(tv::test::ThrowsFramework<CInvalidArgException>([&] { param.GetSelect(2); }));
}

// The TEST_P cases need this to get back-ends to run on. ParamResults is a plain TEST and does not
// depend on it.
TV_INSTANTIATE_BACKENDS(ParamDictionary);

} // namespace
