// The parameter-table driver on both back-ends over two fixture tables: the code table XYZ and
// the dictionary table MONADES. Query text, columns, caption and identifier of the opened form,
// the column maps, the notified window, one form per table and field list, refused modes and
// names, a view of the caller's class, and rows added, changed, refused and deleted through the
// opened form, typed into the grid's own cell editors.
#include "tvframelib/params/TVMDIParam.h"

#include "tvframelib/frame/TVFormListView.h"
#include "tvframelib/frame/tests/ListFormFixture.h"
#include "tvframelib/lists/Column.h"
#include "tvframelib/params/GetPrmEditCtrl.h"
#include "tvframelib/params/Param.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class CUnitsList : public CTVFormListView {
    DECLARE_DYNAMIC(CUnitsList)
};
IMPLEMENT_DYNAMIC(CUnitsList, CTVFormListView)

// Records the notice the driver sends before the form opens.
class NoticeWindow : public CWnd {
public:
    static constexpr UINT kMessage = WM_APP + 0x200;
    int notices = 0;
    WPARAM wParam = 99;
    CTVFormListView* view = nullptr;
    int columnsThen = -1;
    bool windowThen = true;
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        if (message != kMessage)
            return CWnd::WindowProc(message, w, l);
        ++notices;
        wParam = w;
        view = reinterpret_cast<CTVFormListView*>(l);
        columnsThen = view->m_wndGrid.m_Columns.GetCount();
        windowThen = view->GetSafeHwnd() != nullptr;
        view->SetDefCaption(CString("Μονάδες (από το πρόγραμμα)"));
        return 0;
    }
};

// What the user does in the editor over one cell: the text typed into it (after the text it
// shows is rubbed out; null leaves the cell as it is) and the key that leaves it.
struct CellKeys {
    const char* text;
    UINT leave = VK_TAB;
};

// The user at the grid's cell editors: each editor that comes up takes the next steps through
// the keyboard of its focused control while it stays up; `before` runs ahead of step i.
class EditorKeys {
public:
    explicit EditorKeys(std::vector<CellKeys> steps, std::function<void(size_t)> before = {})
        : m_steps(std::move(steps)), m_before(std::move(before)),
          m_script([this](CDialog* editor) { Type(editor); })
    {
    }
    // The text each editor showed when it came up.
    std::vector<CString> shown;
    size_t Done() const { return m_next; }

private:
    void Type(CDialog* editor)
    {
        while (editor->m_hWnd && editor->ContinueModal() && m_next < m_steps.size()) {
            CWnd* focus = CWnd::GetFocus();
            if (!focus || !editor->IsChild(focus)) {
                ADD_FAILURE() << "the cell editor has not the keyboard focus";
                return;
            }
            CString text;
            focus->GetWindowText(text);
            shown.push_back(text);
            if (m_before)
                m_before(m_next);
            const CellKeys& step = m_steps[m_next++];
            if (step.text) {
                tv::SendKey(VK_END);
                for (int i = 0; i < text.GetLength(); ++i)
                    tv::SendKey(VK_BACK);
                tv::SendText(QString::fromUtf8(step.text));
            }
            tv::SendKey(step.leave);
        }
    }

    std::vector<CellKeys> m_steps;
    std::function<void(size_t)> m_before;
    size_t m_next = 0;
    tv::test::ModalScript m_script;
};

class ParamTable : public tv::test::ListFormFixture {
protected:
    // The table opened as the driver opens it: XYZ as a code table, MONADES from the dictionary.
    static CTVFormListView* OpenTable(CTVMDIParam& driver, const QString& table, _ConnectionPtr connection)
    {
        const BOOL opened = table == "XYZ" ? driver.ExecDlg(CString("Κωδικοί"), CString(table), 30, 4, connection)
                                           : driver.ExecDlg(CString(table), connection);
        return opened ? driver.GetView() : nullptr;
    }
    // The rows of a fixture table as "code|description[|active]", in code order.
    QString Rows(const QString& table)
    {
        const QString columns = table == "XYZ" ? "KXYZ, PERIGR" : "KOD, DESCR, ACTIVE";
        _RecordsetPtr rows = company->Execute(_bstr_t(QString("SELECT %1 FROM %2 ORDER BY 1").arg(columns, table)),
                                              nullptr, adCmdText);
        QStringList lines;
        for (; !rows->GetEOF(); rows->MoveNext()) {
            QStringList values;
            for (long i = 0; i < rows->GetFields()->GetCount(); ++i) {
                const _variant_t value = rows->GetFields()->ItemAt(i)->GetValue();
                values << (value.vt == VT_NULL ? QString() : QString(_bstr_t(value).qt()).trimmed());
            }
            lines << values.join('|');
        }
        return lines.join(',');
    }
    // The grid's row of `code` made the focused and selected one; -1 when it is not there.
    static int FocusRow(CTVFormListView* view, const char* code)
    {
        for (int i = 0; i < view->m_wndGrid.GetItemCount(); ++i) {
            if (view->m_wndGrid.GetItemText(i, 0) != CString(code))
                continue;
            view->m_wndGrid.SetFocusedItem(i, TRUE, TRUE);
            view->m_wndGrid.SetSelectionMark(i);
            return i;
        }
        return -1;
    }
    static CString Field(CTVFormListView* view, int column) { return view->m_wndGrid.m_Columns.GetColField(column); }
    static CString Title(CTVFormListView* view)
    {
        CString title;
        view->GetParentFrame()->GetWindowText(title);
        return title;
    }
};

TEST_P(ParamTable, ACodeTableGetsItsQueryTwoColumnsAndItsIdentifier)
{
    auto* driver = new CTVMDIParam;
    ASSERT_TRUE(driver->ExecDlg(CString("Κωδικοί XYZ"), CString("XYZ"), 30, 4, company));
    CTVFormListView* view = driver->GetView();
    ASSERT_NE(view, nullptr);
    // the form outlives its driver
    driver->Terminate();
    ASSERT_TRUE(frameapp::IsRegistered(view));
    EXPECT_EQ(view->m_strRecordSource, CString("SELECT * FROM XYZ"));
    EXPECT_EQ(view->m_wndGrid.m_strDefSQL, CString("SELECT * FROM XYZ"));
    EXPECT_EQ(view->m_wndGrid.m_strDefTable, CString("XYZ"));
    EXPECT_EQ(view->m_wndGrid.m_strParamGroup, CString("XYZ"));
    EXPECT_EQ(view->m_wndGrid.GetItemCount(), 3);
    const CColumn& columns = view->m_wndGrid.m_Columns;
    ASSERT_EQ(columns.GetCount(), 2);
    EXPECT_EQ(columns.GetColField(0), CString("KXYZ"));
    EXPECT_EQ(columns.GetColTitle(0), CString("Κωδικός"));
    EXPECT_EQ(columns.GetColLimitText(0), 4);
    EXPECT_EQ(columns.GetColField(1), CString("PERIGR"));
    EXPECT_EQ(columns.GetColTitle(1), CString("Περιγραφή"));
    EXPECT_EQ(columns.GetColLimitText(1), 30);
    EXPECT_EQ(view->m_wndGrid.CountSelCols(), 1);
    EXPECT_EQ(view->GetFVUID(), CString("CTVMDIParam_XYZ_"));
    EXPECT_EQ(Title(view), CString("Κωδικοί XYZ"));
    EXPECT_EQ(view->GetMenuID(), 5010u);
    ASSERT_NE(view->GetToolBar(), nullptr);
    EXPECT_EQ(view->GetToolBarID(), 5041u);
    EXPECT_TRUE(view->IsAutoMenu());
}

TEST_P(ParamTable, TheFindBoxSearchesTheFormsGrid)
{
    CTVMDIParam driver;
    ASSERT_TRUE(driver.ExecDlg(CString("Κωδικοί"), CString("XYZ"), 30, 4, company));
    CTVFormListView* view = driver.GetView();
    CXToolBar* bar = view->GetToolBar();
    ASSERT_NE(bar, nullptr);
    auto* findBox = dynamic_cast<CGetPrmEditCtrl*>(bar->m_pFindEdit);
    ASSERT_NE(findBox, nullptr);
    EXPECT_EQ(findBox->m_pList, &view->m_wndGrid);
    EXPECT_TRUE(bar->m_pFindEdit->IsWindowEnabled());
    view->SendMessage(WM_COMMAND, ID_TARVO_FIND, 0);
    EXPECT_EQ(CWnd::GetFocus(), bar->m_pFindEdit);
}

TEST_P(ParamTable, ADictionaryTableTakesItsQueryFromTheCallerTheDictionaryOrTheTable)
{
    struct Case {
        const char* name;
        const char* storedSql;  // zTABLES.SQL_TEXT
        const char* callerSql;  // ExecSqlDlg's text, or null for ExecDlg
        const char* expected;
        int rows;
    };
    const Case cases[] = {
        {"no text anywhere", nullptr, nullptr, "SELECT * FROM MONADES", 3},
        {"the dictionary's text", "SELECT * FROM MONADES WHERE ACTIVE = 1", nullptr, "SELECT * FROM MONADES WHERE ACTIVE = 1", 2},
        {"the caller's text first", "SELECT * FROM MONADES WHERE ACTIVE = 1", "SELECT * FROM MONADES WHERE KOD = 'KOY'",
         "SELECT * FROM MONADES WHERE KOD = 'KOY'", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExecRoot(c.storedSql ? QString("UPDATE dbo.zTABLES SET SQL_TEXT = '%1' WHERE TABLENAME = 'MONADES'").arg(QString(c.storedSql).replace("'", "''"))
                             : QString("UPDATE dbo.zTABLES SET SQL_TEXT = NULL WHERE TABLENAME = 'MONADES'"));
        LoadCatalogue();
        CTVMDIParam driver;
        const BOOL opened = c.callerSql ? driver.ExecSqlDlg(CString("MONADES"), company, CString(c.callerSql))
                                        : driver.ExecDlg(CString("MONADES"), company);
        ASSERT_TRUE(opened);
        CTVFormListView* view = driver.GetView();
        EXPECT_EQ(view->m_strRecordSource, CString(c.expected));
        EXPECT_EQ(view->m_wndGrid.GetItemCount(), c.rows);
        EXPECT_EQ(Title(view), CString("Μονάδες μέτρησης"));
        // every dictionary field without a field list, the key column first
        ASSERT_EQ(view->m_wndGrid.m_Columns.GetCount(), 3);
        EXPECT_EQ(Field(view, 0), CString("KOD"));
        EXPECT_EQ(driver.GetParam()->m_bFieldsOpen, FALSE);
        view->GetParentFrame()->DestroyWindow();
    }
}

TEST_P(ParamTable, TheFieldListLaysOutTheColumnsFromTheMaps)
{
    CTVMDIParam driver;
    driver.SetGrdFields(CString("'DESCR', 'KOD'"), 2);
    driver.m_mapColWidth.SetAt(CString("DESCR"), 222);
    driver.m_mapColMask.SetAt(CString("KOD"), CString("@!"));
    driver.m_mapColPicture.SetAt(CString("DESCR"), CString("@S10"));
    driver.m_strSelected = "  TEM ";
    driver.m_bNoFindBox = TRUE;
    ASSERT_TRUE(driver.ExecDlg(CString("MONADES"), company));
    CTVFormListView* view = driver.GetView();
    const CColumn& columns = view->m_wndGrid.m_Columns;
    ASSERT_EQ(columns.GetCount(), 2);
    EXPECT_EQ(columns.GetColField(0), CString("DESCR"));
    EXPECT_EQ(columns.GetColField(1), CString("KOD"));
    EXPECT_EQ(columns.GetColWidth(0), 222);
    EXPECT_EQ(columns.GetColPicture(0), CString("@S10"));
    EXPECT_EQ(columns.GetColMask(1), CString("@!"));
    EXPECT_EQ(view->m_wndGrid.m_strInitSel, CString("TEM"));
    EXPECT_EQ(view->m_strGridFields, CString("'DESCR', 'KOD'"));
    EXPECT_TRUE(view->m_bFindOff);
    EXPECT_EQ(view->GetFVUID(), CString("CTVMDIParam_MONADES_'DESCR', 'KOD'"));
}

TEST_P(ParamTable, TheNotifiedWindowAdjustsTheViewBeforeItOpens)
{
    NoticeWindow notice;
    ASSERT_TRUE(notice.CreateEx(0, u"", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    CTVMDIParam driver;
    driver.m_pNotifyWnd = &notice;
    driver.m_nNotifyMsg = NoticeWindow::kMessage;
    ASSERT_TRUE(driver.ExecDlg(CString("MONADES"), company));
    EXPECT_EQ(notice.notices, 1);
    EXPECT_EQ(notice.wParam, WPARAM{0});
    EXPECT_EQ(notice.view, driver.GetView());
    EXPECT_EQ(notice.columnsThen, 3);
    EXPECT_FALSE(notice.windowThen);
    EXPECT_EQ(Title(driver.GetView()), CString("Μονάδες (από το πρόγραμμα)"));
    notice.DestroyWindow();
}

TEST_P(ParamTable, TheSameTableAndFieldsOpenOnceAndComeToTheFront)
{
    CTVMDIParam first;
    ASSERT_TRUE(first.ExecDlg(CString("MONADES"), company));
    CTVMDIParam other;
    ASSERT_TRUE(other.ExecDlg(CString("Κωδικοί"), CString("XYZ"), 30, 4, company));
    EXPECT_EQ(ActiveChild(), other.GetView()->GetParentFrame());
    CTVMDIParam second;
    EXPECT_FALSE(second.ExecDlg(CString("MONADES"), company));
    EXPECT_EQ(second.GetView(), nullptr);
    EXPECT_EQ(ActiveChild(), first.GetView()->GetParentFrame());
    // another field list is another form
    CTVMDIParam narrower;
    narrower.SetGrdFields(CString("KOD"), 1);
    EXPECT_TRUE(narrower.ExecDlg(CString("MONADES"), company));
}

TEST_P(ParamTable, OtherModesAndNamesThatAreNotPlainIdentifiersOpenNothing)
{
    const INT_PTR before = CTVSession::m_arrDlg.GetSize();
    {
        CTVMDIParam driver;
        driver.m_strTable = "XYZ";
        EXPECT_FALSE(driver.ExecDlg(5, company));
        EXPECT_NE(driver.GetView(), nullptr);
    }
    for (const char* table : {"XYZ; DROP TABLE XYZ", "XYZ WHERE 1=1 --", ""}) {
        SCOPED_TRACE(table);
        CTVMDIParam driver;
        EXPECT_FALSE(driver.ExecDlg(CString("Κωδικοί"), CString(table), 30, 4, company));
        CTVMDIParam dictionary;
        EXPECT_FALSE(dictionary.ExecDlg(CString(table), company));
    }
    EXPECT_EQ(CTVSession::m_arrDlg.GetSize(), before);
    EXPECT_EQ(QueryCompany("SELECT COUNT(*) FROM XYZ"), QString("3"));
    // the mode without set-up still opens the view as the caller prepared it
    CTVMDIParam bare;
    bare.m_strTable = "XYZ";
    bare.GetView()->m_wndGrid.m_Columns.AddColumn(CString("Κωδικός"), CString("KXYZ"), 60, 4, 0, CString(), 200, 1, 0, 0, CString(), 1);
    bare.GetView()->m_strRecordSource = "SELECT * FROM XYZ";
    ASSERT_TRUE(bare.ExecDlg(0, company));
    EXPECT_EQ(bare.GetView()->m_wndGrid.GetItemCount(), 3);
}

TEST_P(ParamTable, AViewOfTheCallersClassIsNamedAfterItAndSkipsTheMaps)
{
    CTVMDIParam driver;
    driver.SetGrdFields(CString("KOD,DESCR"), 2);
    driver.m_mapColWidth.SetAt(CString("DESCR"), 222);
    auto* view = new CUnitsList;
    ASSERT_TRUE(driver.ExecDlg(view, company, CString("MONADES"), CString()));
    EXPECT_FALSE(driver.m_bSQL);
    EXPECT_EQ(view->GetFVUID(), CString("CUnitsList_MONADES_KOD,DESCR"));
    EXPECT_EQ(view->m_strRecordSource, CString("SELECT * FROM MONADES"));
    EXPECT_EQ(view->m_wndGrid.GetItemCount(), 3);
    ASSERT_EQ(view->m_wndGrid.m_Columns.GetCount(), 2);
    EXPECT_NE(view->m_wndGrid.m_Columns.GetColWidth(1), 222);
    EXPECT_EQ(driver.GetParam()->m_bFieldsOpen, FALSE);
    // the driver's own view was never opened: the driver releases it
    EXPECT_NE(driver.GetView(), nullptr);
}

TEST_P(ParamTable, ARowIsDeletedThroughTheOpenedFormAfterTheQuestion)
{
    struct Case {
        const char* table;
        const char* key;
        const char* code;
    };
    for (const Case& c : {Case{"XYZ", "KXYZ", "B2"}, Case{"MONADES", "KOD", "TEM"}}) {
        SCOPED_TRACE(c.table);
        CTVMDIParam driver;
        CTVFormListView* view = OpenTable(driver, c.table, company);
        ASSERT_NE(view, nullptr);
        tv::test::MessageBoxAnswers boxes({IDYES});
        ASSERT_GE(FocusRow(view, c.code), 0);
        view->SendMessage(WM_COMMAND, ID_TARVO_DELETE, 0);
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(QueryCompany(QString("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'").arg(c.table, c.key, c.code)), QString("0"));
        EXPECT_EQ(QueryCompany(QString("SELECT COUNT(*) FROM %1").arg(c.table)), QString("2"));
        view->GetParentFrame()->DestroyWindow();
    }
}

TEST_P(ParamTable, ARowTypedIntoTheGridsEditorsIsStoredByItsKeyOrRefusedWhole)
{
    struct Case {
        const char* name;
        const char* table;
        const char* code;       // the row changed, or null for a new row
        std::vector<CellKeys> keys;
        const char* otherUser;  // stored by another user while the second cell is typed, or null
        const char* box;        // the start of the one text shown, or null for none (a database
                                // error report begins with the server)
        const char* rows;       // the table afterwards
    };
    const Case cases[] = {
        {"a new code", "XYZ", nullptr, {{"D4"}, {"Δέρμα", VK_RETURN}}, nullptr, nullptr,
         "A1|Ασπιρίνη,B2|Βιταμίνη C,C3|Γάζες,D4|Δέρμα"},
        // the code's mask upper-cases what is typed
        {"a new unit", "MONADES", nullptr, {{"lt"}, {"Λίτρο"}, {"1", VK_RETURN}}, nullptr, nullptr,
         "KOY|Κουτί|1,LT|Λίτρο|1,ML|Χιλιοστόλιτρο|0,TEM|Τεμάχιο|1"},
        {"a changed code", "XYZ", "B2", {{nullptr}, {"Βιταμίνη C 'Forte'", VK_RETURN}}, nullptr, nullptr,
         "A1|Ασπιρίνη,B2|Βιταμίνη C 'Forte',C3|Γάζες"},
        {"a changed unit", "MONADES", "TEM", {{nullptr}, {"Τεμάχιο 'ένα'"}, {nullptr, VK_RETURN}}, nullptr, nullptr,
         "KOY|Κουτί|1,ML|Χιλιοστόλιτρο|0,TEM|Τεμάχιο 'ένα'|1"},
        {"a code that exists: the editor stays until Esc", "XYZ", nullptr, {{"A1"}, {nullptr, VK_ESCAPE}}, nullptr,
         "Ο Κωδικός Υπάρχει", "A1|Ασπιρίνη,B2|Βιταμίνη C,C3|Γάζες"},
        {"the mask makes it a code that exists", "MONADES", nullptr, {{"koy"}, {nullptr, VK_ESCAPE}}, nullptr,
         "Ο Κωδικός Υπάρχει", "KOY|Κουτί|1,ML|Χιλιοστόλιτρο|0,TEM|Τεμάχιο|1"},
        {"the database refuses the row", "XYZ", nullptr, {{"D4"}, {"Δέρμα", VK_RETURN}},
         "INSERT INTO XYZ (KXYZ, PERIGR) VALUES ('D4', 'Άλλου χρήστη')", "SERVER",
         "A1|Ασπιρίνη,B2|Βιταμίνη C,C3|Γάζες,D4|Άλλου χρήστη"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTVMDIParam driver;
        CTVFormListView* view = OpenTable(driver, c.table, company);
        ASSERT_NE(view, nullptr);
        const int rowsBefore = view->m_wndGrid.GetItemCount();
        if (c.code) {
            ASSERT_GE(FocusRow(view, c.code), 0);
        }
        tv::test::MessageBoxAnswers boxes;
        EditorKeys user(c.keys, [&](size_t step) {
            if (c.otherUser && step == 1)
                ExecCompany(c.otherUser);
        });
        view->SendMessage(WM_COMMAND, c.code ? ID_TARVO_OPEN : ID_TARVO_NEW, 0);
        EXPECT_EQ(user.Done(), c.keys.size());
        // each editor came up with its cell's text (a new row's are empty)
        ASSERT_FALSE(user.shown.empty());
        EXPECT_EQ(user.shown[0], CString(c.code ? c.code : ""));
        ASSERT_EQ(boxes.Count(), c.box ? 1u : 0u);
        if (c.box) {
            const CString shown = boxes.Shown()[0].text;
            EXPECT_TRUE(shown.qt().startsWith(QString::fromUtf8(c.box))) << shown.toStdString();
        }
        EXPECT_EQ(Rows(c.table), QString::fromUtf8(c.rows));
        // a stored new row joins the grid; a refused one leaves it
        EXPECT_EQ(view->m_wndGrid.GetItemCount(), rowsBefore + (c.code || c.box ? 0 : 1));
        view->GetParentFrame()->DestroyWindow();
        FillTables();
    }
}

TV_INSTANTIATE_BACKENDS(ParamTable);

} // namespace
