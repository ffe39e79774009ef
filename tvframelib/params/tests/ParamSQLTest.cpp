// The browser's SELECT built from a stored definition of two tables: select list, FROM with its
// joins, column names and settings, users' rights, key fields, and definitions that are refused.
#include "tests/support/DbFixture.h"
#include "tvframelib/lists/ADOListCtrl.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/ParamSQL.h"

#include <gtest/gtest.h>

namespace {

// Stores a browser definition in the TV_ tables and checks the SELECT that CParamSQL makes of it.
// A class owns heads, a head names a table with its alias and join, and a line names a field or a
// custom expression to be shown. Build sets the connection and calls SetSqlGridParams, which fills
// the query, the column names, the column settings and m_bValid. Two static functions then carry
// the settings over to a list and to a CParam. Tests alter the stored rows and build again to see
// rights and refusals.
class BrowserDefinition : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        tv::test::FrameworkDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ExecCompany(QStringLiteral("INSERT INTO dbo.TV_CLASSES (CLASS_NAME, CLASS_FLAG) VALUES ('CBrowse', '1')"));
        ExecCompany(QStringLiteral("INSERT INTO dbo.TV_TABLES (RN_TABLE, TABLE_NAME, DEF_ALIAS) VALUES (1, 'PELATES', 'P'), (2, 'POLEIS', 'C')"));
        // KOD and XRHSH are the keys of table 1. XRHSH is given no line below, so it can enter the
        // query just as a key field.
        ExecCompany(QStringLiteral("INSERT INTO dbo.TV_FIELDS (RN_FIELDS, RN_TABLE, FLD_NAME, IS_KEY) VALUES (10, 1, 'KOD', 1), "
                                   "(11, 1, 'EPONYMIA', 0), (12, 1, 'AFM', 0), (14, 1, 'XRHSH', 1), (20, 2, 'PERIGR', 0), (21, 2, 'KPOL', 1)"));
        // The heads find their class by name, so the class must be inserted first. Head 1 is the
        // key table, and its alias A wins over the default P. Head 2 has no alias and takes the
        // default C; head 3 has C with blanks and the same join with blanks in front, so both must
        // come down to one alias and one join.
        ExecCompany(QStringLiteral(
            "INSERT INTO dbo.TV_BROWSER_HEAD (RN_BROWSER_HEAD, RN_CLASSES, RN_TABLE, TABLE_ALIAS, TABLE_JOIN, KEY_TABLE) "
            "SELECT 1, RN_CLASSES, 1, 'A', NULL, 1 FROM dbo.TV_CLASSES WHERE CLASS_NAME = 'CBrowse' UNION ALL "
            "SELECT 2, RN_CLASSES, 2, NULL, 'LEFT JOIN POLEIS C ON C.KPOL = A.KPOL', 0 FROM dbo.TV_CLASSES WHERE CLASS_NAME = 'CBrowse' UNION ALL "
            "SELECT 3, RN_CLASSES, 2, ' C ', '  LEFT JOIN POLEIS C ON C.KPOL = A.KPOL', 0 FROM dbo.TV_CLASSES WHERE CLASS_NAME = 'CBrowse'"));
        // The lines mix the cases on purpose: padded group and label, a missing alias, a custom
        // expression without a field, and lines with neither width nor label.
        ExecCompany(QStringLiteral(
            "INSERT INTO dbo.TV_BROWSER_LINES (RN_BROWSER_LINES, RN_BROWSER_HEAD, RN_FIELDS, CUSTOM_FIELD, FLD_ALIAS, AA, MSG_GROUP, WIDTH, LABEL) VALUES "
            "(100, 1, 11, NULL, 'eponymia', 1, ' PELATES ', 200, 'Επωνυμία'), "
            "(101, 1, 12, NULL, 'ΑΦΜ', 2, NULL, 0, NULL), "
            "(102, 2, 20, NULL, 'POLH', 3, 'POLEIS', 0, '  Πόλη  '), "
            "(103, 1, NULL, 'ISNULL(A.YPOLOIPO, 0)', 'YPOL', 4, NULL, 90, NULL), "
            "(104, 3, 21, NULL, NULL, 5, NULL, 0, NULL), "
            "(105, 1, 10, NULL, 'Κωδ', 6, NULL, 0, NULL)"));
    }

    // A build for the user and group on the company database.
    void Build(CParamSQL& sql, const char* cls, const char* user, const char* group)
    {
        // The connection must be set before SetSqlGridParams, which reads the definition through
        // it. The "1" equals the CLASS_FLAG stored for CBrowse.
        sql.m_pConnection = CompanyConnection();
        sql.SetSqlGridParams(CString(cls), CString("1"), CString(user), CString(group));
    }
};

TEST_P(BrowserDefinition, EveryLineWithTheKeyFieldsLast)
{
    CParamSQL sql;
    // The placeholder is replaced by the alias of the key table, so the query ends with WHERE
    // A.XRHSH = 1.
    sql.m_strWhere = CString("WHERE ##TABLEALIAS.XRHSH = 1");
    Build(sql, "CBrowse", "admin", "ADM");
    ASSERT_TRUE(sql.m_bValid);
    // An alias equal to the name but for case needs no AS; a custom expression has no table
    // alias; the join of two heads comes once; KOD is a line already, XRHSH is added last.
    EXPECT_EQ(CString("SELECT A.EPONYMIA  , A.AFM AS ΑΦΜ  , C.PERIGR AS POLH  , ISNULL(A.YPOLOIPO, 0) AS YPOL , C.KPOL  , "
                      "A.KOD AS Κωδ , A.XRHSH  FROM  PELATES A \n LEFT JOIN POLEIS C ON C.KPOL = A.KPOL  WHERE A.XRHSH = 1"),
              sql.m_strSQL);
    // These are the output names: the alias where one is written with AS, otherwise the field
    // name. That is why EPONYMIA appears in the field's case and KPOL stands for itself.
    EXPECT_EQ(CString("'EPONYMIA', 'ΑΦΜ', 'POLH', 'YPOL', 'KPOL', 'Κωδ', 'XRHSH'"), sql.m_strColumns);
    EXPECT_EQ(CString("A."), sql.m_strAliasPrefix);

    struct Setting {
        const char* field;
        const char* table;
        const char* title;
        int width;
    };
    // Three of the six lines carry a width or a label, and those alone become settings. The group
    // is trimmed here but the label keeps its blanks, and the custom expression has no group and
    // so an empty table.
    const Setting settings[] = {{"eponymia", "PELATES", "Επωνυμία", 200}, {"POLH", "POLEIS", "  Πόλη  ", 0}, {"YPOL", "", "", 90}};
    ASSERT_EQ(3, sql.m_arrColumns.GetSize());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(CString(settings[i].field), sql.m_arrColumns[i].strField);
        EXPECT_EQ(CString(settings[i].table), sql.m_arrColumns[i].strTable);
        EXPECT_EQ(CString(settings[i].title), sql.m_arrColumns[i].strTitle);
        EXPECT_EQ(settings[i].width, sql.m_arrColumns[i].nWidth);
    }

    // The settings reach a list whose columns carry the output names.
    CADOListCtrl list;
    list.m_Columns.AddColumn(CString("x"), CString("EPONYMIA"), 50, 10, 0, CString(), 200, 0, 0, 0, CString(), 0);
    list.m_Columns.AddColumn(CString("y"), CString("POLH"), 50, 10, 0, CString(), 200, 0, 0, 0, CString(), 0);
    // The setting is called "eponymia" and the column EPONYMIA, so they are matched without regard
    // to case. The stored 200 replaces the 50 given above.
    EXPECT_TRUE(CParamSQL::SetGridColSize(&list, &sql.m_arrColumns));
    EXPECT_EQ(200, list.m_Columns.GetColWidth(0));
    // The blanks around the label are dropped when it is applied to the list.
    EXPECT_EQ(CString("Πόλη"), list.m_Columns.GetColTitle(1));
    CParam param;
    CParamSQL::SetGridColTable(&list, &sql.m_arrColumns, &param);
    CString table;
    EXPECT_TRUE(param.m_mapColTables.Lookup(CString("POLH"), table));
    EXPECT_EQ(CString("POLEIS"), table);
    // YPOL has an empty table and no column in this list, so it gets no entry in the map.
    EXPECT_FALSE(param.m_mapColTables.Lookup(CString("YPOL"), table));
    CArray<tagSTH_REC, tagSTH_REC&> none;
    // With no settings at all the call reports FALSE.
    EXPECT_FALSE(CParamSQL::SetGridColSize(&list, &none));
}

TEST_P(BrowserDefinition, RightsOfAUserAndAGroupLimitTheColumns)
{
    ExecCompany(QStringLiteral("INSERT INTO dbo.TV_BROWSER_LINES_RIGHTS (RN_BROWSER_LINES, UserName, UsrGrpCode) VALUES "
                               "(100, 'μαρία', NULL), (102, NULL, 'ADM'), (101, 'admin', NULL)"));
    CParamSQL sql;
    Build(sql, "CBrowse", "μαρία", "ADM");
    ASSERT_TRUE(sql.m_bValid);
    // Two granted lines, then both key fields of the key table, KOD no longer being a line.
    EXPECT_EQ(CString("SELECT A.EPONYMIA  , C.PERIGR AS POLH , A.KOD , A.XRHSH  FROM  PELATES A \n LEFT JOIN POLEIS C ON C.KPOL = A.KPOL  "),
              sql.m_strSQL);
    // The granted columns keep their line order, and the key fields follow even though no right
    // names them.
    EXPECT_EQ(CString("'EPONYMIA', 'POLH', 'KOD', 'XRHSH'"), sql.m_strColumns);
}

TEST_P(BrowserDefinition, RefusedDefinitionsLeaveNoQueryAndEveryBuildStartsAfresh)
{
    struct Case {
        const char* name;
        const char* cls;
        const char* change;   // run on the company database before the second build
        const char* undo;
    };
    // Five cases spoil one piece of the definition each, and the first asks for a class that does
    // not exist. The last undo sets KEY_TABLE on head 1 alone, because the other heads were 0 from
    // the start.
    const Case cases[] = {
        {"unknown class", "CNone", "", ""},
        {"statement in an alias", "CBrowse", "UPDATE dbo.TV_BROWSER_LINES SET FLD_ALIAS = 'X; DELETE FROM USERS' WHERE RN_BROWSER_LINES = 101",
         "UPDATE dbo.TV_BROWSER_LINES SET FLD_ALIAS = 'ΑΦΜ' WHERE RN_BROWSER_LINES = 101"},
        {"comment in a join", "CBrowse", "UPDATE dbo.TV_BROWSER_HEAD SET TABLE_JOIN = 'LEFT JOIN POLEIS C ON 1 = 1 --' WHERE RN_BROWSER_HEAD = 2",
         "UPDATE dbo.TV_BROWSER_HEAD SET TABLE_JOIN = 'LEFT JOIN POLEIS C ON C.KPOL = A.KPOL' WHERE RN_BROWSER_HEAD = 2"},
        {"join that is no join", "CBrowse", "UPDATE dbo.TV_BROWSER_HEAD SET TABLE_JOIN = 'UNION SELECT PWD FROM USERS' WHERE RN_BROWSER_HEAD = 3",
         "UPDATE dbo.TV_BROWSER_HEAD SET TABLE_JOIN = 'LEFT JOIN POLEIS C ON C.KPOL = A.KPOL' WHERE RN_BROWSER_HEAD = 3"},
        {"table name that is no name", "CBrowse", "UPDATE dbo.TV_TABLES SET TABLE_NAME = 'PELATES A, USERS' WHERE RN_TABLE = 1",
         "UPDATE dbo.TV_TABLES SET TABLE_NAME = 'PELATES' WHERE RN_TABLE = 1"},
        {"no key table", "CBrowse", "UPDATE dbo.TV_BROWSER_HEAD SET KEY_TABLE = 0", "UPDATE dbo.TV_BROWSER_HEAD SET KEY_TABLE = 1 WHERE RN_BROWSER_HEAD = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One object goes through three builds, good, refused and good, so anything kept from the
        // build before would show.
        CParamSQL sql;
        Build(sql, "CBrowse", "admin", "ADM");
        ASSERT_TRUE(sql.m_bValid);
        // The query must be filled at this point, or finding it empty after the refused build
        // would prove nothing.
        ASSERT_FALSE(sql.m_strSQL.IsEmpty());
        // The unknown class changes nothing in the database; that case differs by its class name
        // alone.
        if (*c.change)
            ExecCompany(QString::fromUtf8(c.change));
        Build(sql, c.cls, "admin", "ADM");
        EXPECT_FALSE(sql.m_bValid);
        EXPECT_TRUE(sql.m_strSQL.IsEmpty());
        // The definition is put back before the third build, which must succeed, and before the
        // next case starts from it.
        if (*c.undo)
            ExecCompany(QString::fromUtf8(c.undo));
        Build(sql, "CBrowse", "admin", "ADM");
        EXPECT_TRUE(sql.m_bValid) << "a good build after a failed one is valid again";
    }
}

TV_INSTANTIATE_BACKENDS(BrowserDefinition);

} // namespace
