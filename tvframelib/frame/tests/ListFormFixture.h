// The fixture of the list form and parameter-table tests: a main frame with its MDI client, a
// code table XYZ (KXYZ, PERIGR) with three rows in the company database, and a dictionary of the
// table MONADES (KOD, DESCR, ACTIVE) loaded into the session's catalogue.
#pragma once

#include "tests/frameapp/FormRegistry.h"
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/TVMainFrame.h"

#include <memory>

namespace tv::test {

class ListFormFixture : public FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(LoadResourceScript(qEnvironmentVariable("TV_TEST_DATA") + "/MainFrameTest.rc", &error)) << error.toStdString();
        main = std::make_unique<CTVMainFrame>();
        ASSERT_TRUE(main->LoadFrame(CString("Εφαρμογή"), CRect(0, 0, 1000, 700)));
        main->ShowWindow(SW_SHOW);
        company = CompanyConnection();
        ExecCompany("CREATE TABLE XYZ (KXYZ varchar(4) NOT NULL PRIMARY KEY, PERIGR varchar(30) NULL)");
        ExecCompany("CREATE TABLE MONADES (KOD varchar(3) NOT NULL PRIMARY KEY, DESCR varchar(20) NULL, ACTIVE int NULL)");
        FillTables();
        ExecRoot("INSERT INTO dbo.zMessages_App (LangID, TABLENAME, MsgID, Prompt, MSG_LABEL, ToolTip, PrnLabel, Status) VALUES "
                 "(1253, 'MONADES', 101, 'Μονάδες μέτρησης', NULL, NULL, NULL, NULL), "
                 "(1253, 'MONADES', 1, 'Κωδικός', 'Κωδικός', NULL, 'ΚΩΔ.', NULL), "
                 "(1253, 'MONADES', 2, 'Περιγραφή', 'Περιγραφή', NULL, 'ΠΕΡΙΓΡΑΦΗ', NULL)");
        ExecRoot("INSERT INTO dbo.zTABLES (TABLENAME, PERIGR_ID, TITLE_ID, SXOLIO, SQL_TEXT) VALUES "
                 "('MONADES', 101, 101, NULL, NULL)");
        ExecRoot("INSERT INTO dbo.zFIELDS (TABLENAME, FLDNAME, FLDTYPE, FLDLEN, FLDDEC, PERIGR_ID, EDT_PICTURE, PRN_PICTURE, "
                 "WIDTH, OK_SORT, OK_DEF_SORT, SXOLIO, FLDORDER, ALIGN, COLKEY, VISIBLE) VALUES "
                 "('MONADES', 'KOD', 200, 3, 0, 1, '@!', NULL, 50, 1, 1, NULL, 1, 'L', 1, 1), "
                 "('MONADES', 'DESCR', 200, 20, 0, 2, NULL, NULL, 150, 1, 0, NULL, 2, 'L', 0, 1), "
                 "('MONADES', 'ACTIVE', 3, 1, 0, NULL, NULL, NULL, 40, 0, 0, NULL, 3, 'C', 0, 1)");
        // The user's rights are read from the root database: a member of an exempt group.
        ExecRoot("INSERT INTO dbo.USER_GROUPS (UsrGrpCode, Descr, FL_REMOTE) VALUES ('SUPER', 'Υπερχρήστες', '0')");
        ExecRoot("UPDATE dbo.USERS SET UsrGrpCode = 'SUPER' WHERE UserName = 'admin'");
        m_rootConnection = CTVSession::m_strRootConnection;
        m_userName = CTVSession::m_strUserName;
        CTVSession::m_strRootConnection = CString(RootConnectionString());
        CTVSession::m_strUserName = "admin";
        m_model = CTVSession::m_eMemoryModel;
        LoadCatalogue();
    }
    void TearDown() override
    {
        frameapp::CloseOpenForms();
        main.reset();
        company = nullptr;
        CTVSession::m_eMemoryModel = m_model;
        CTVSession::m_strRootConnection = m_rootConnection;
        CTVSession::m_strUserName = m_userName;
        FrameworkDbTest::TearDown();
    }

    // The rows of the two tables as the fixture made them (again, after a test changed them).
    void FillTables()
    {
        ExecCompany("DELETE FROM XYZ");
        ExecCompany("INSERT INTO XYZ (KXYZ, PERIGR) VALUES ('A1', 'Ασπιρίνη'), ('B2', 'Βιταμίνη C'), ('C3', 'Γάζες')");
        ExecCompany("DELETE FROM MONADES");
        ExecCompany("INSERT INTO MONADES (KOD, DESCR, ACTIVE) VALUES ('KOY', 'Κουτί', 1), ('TEM', 'Τεμάχιο', 1), "
                    "('ML', 'Χιλιοστόλιτρο', 0)");
    }
    // The dictionary as the session holds it (after a change of the fixture's rows too).
    void LoadCatalogue()
    {
        CTVSession::m_eMemoryModel = CTVSession::MemoryModelLoadAll;
        _ConnectionPtr root = RootConnection();
        CTVSession::m_GenMsgs.LoadMsgs(root, CString());
        CTVSession::m_GenMsgs.LoadTables(root);
        CTVSession::m_GenMsgs.LoadFlds(root, CString());
    }
    // The MDI child the main frame shows as active.
    CWnd* ActiveChild() const
    {
        return CWnd::FromHandle(reinterpret_cast<HWND>(main->m_wndMDIClient.SendMessage(WM_MDIGETACTIVE)));
    }

    std::unique_ptr<CTVMainFrame> main;
    _ConnectionPtr company;

private:
    CTVSession::eMemoryModel m_model = CTVSession::MemoryModelLoadAll;
    CString m_rootConnection;
    CString m_userName;
};

} // namespace tv::test
