// The parameter-table driver on both back-ends over two fixture tables: the code table XYZ and
// the dictionary table MONADES. Query text, columns, caption and identifier of the opened form,
// the column maps, the notified window, one form per table and field list, refused modes and
// names, a view of the caller's class, and deleting a row through the opened form.
#include "tvframelib/frame/TVMDIParam.h"

#include "tvframelib/frame/TVFormListView.h"
#include "tvframelib/frame/tests/ListFormFixture.h"
#include "tvframelib/lists/Column.h"
#include "tvframelib/params/GetPrmEditCtrl.h"
#include "tvframelib/params/Param.h"

#include <gtest/gtest.h>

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

class ParamTable : public tv::test::ListFormFixture {
protected:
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
    ASSERT_NE(bar->m_pFindEdit, nullptr);
    EXPECT_EQ(bar->m_pFindEdit->m_pList, &view->m_wndGrid);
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
        const BOOL opened = QString(c.table) == "XYZ" ? driver.ExecDlg(CString("Κωδικοί"), CString(c.table), 30, 4, company)
                                                      : driver.ExecDlg(CString(c.table), company);
        ASSERT_TRUE(opened);
        CTVFormListView* view = driver.GetView();
        int row = -1;
        for (int i = 0; i < view->m_wndGrid.GetItemCount(); ++i)
            if (view->m_wndGrid.GetItemText(i, 0) == CString(c.code))
                row = i;
        ASSERT_GE(row, 0);
        tv::test::MessageBoxAnswers boxes({IDYES});
        view->m_wndGrid.SetFocusedItem(row, TRUE, TRUE);
        view->m_wndGrid.SetSelectionMark(row);
        view->SendMessage(WM_COMMAND, ID_TARVO_DELETE, 0);
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(QueryCompany(QString("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'").arg(c.table, c.key, c.code)), QString("0"));
        EXPECT_EQ(QueryCompany(QString("SELECT COUNT(*) FROM %1").arg(c.table)), QString("2"));
        view->GetParentFrame()->DestroyWindow();
    }
}

TV_INSTANTIATE_BACKENDS(ParamTable);

} // namespace
