#include "tvframelib/data/TVSession.h"

#include <gtest/gtest.h>

namespace {
PRTSETUP_REC Printer(const char* code)
{
    PRTSETUP_REC rec;
    rec.KPP_PRN = CString(code);
    return rec;
}
} // namespace

TEST(CTVSessionState, StartValues)
{
    EXPECT_EQ(CTVSession::m_strLogo, "TARVO");
    EXPECT_EQ(CTVSession::m_strVer, "2.9.20");
    EXPECT_EQ(CTVSession::m_nLangID, 1253);
    EXPECT_EQ(CTVSession::m_nConnectionTimeOut, 90);
    EXPECT_EQ(CTVSession::m_nCommandTimeOut, 1800);
    EXPECT_EQ(CTVSession::m_strRemote, "0");
    EXPECT_EQ(CTVSession::m_bCursorIns, 1);
    EXPECT_EQ(CTVSession::m_nPicDecAxia, 2u);
    EXPECT_EQ(CTVSession::m_nPicDecPosot, 3u);
    EXPECT_EQ(CTVSession::m_nPicDecTimMon, 5u);
    EXPECT_EQ(CTVSession::m_nPicDecFPA, 2u);
    EXPECT_EQ(CTVSession::m_nPicDecEkptosi, 2u);
    EXPECT_EQ(CTVSession::m_nDecIsoNom, 5u);
    EXPECT_EQ(CTVSession::m_nPicLenAxia, 14);
    EXPECT_EQ(CTVSession::m_nPicLenPosot, 14);
    EXPECT_EQ(CTVSession::m_nPicLenTimMon, 14);
    EXPECT_EQ(CTVSession::m_nPicLenFPA, 6);
    EXPECT_EQ(CTVSession::m_nPicLenEkptosi, 6);
    EXPECT_EQ(CTVSession::m_nOleDBProvider, 0);
    EXPECT_EQ(CTVSession::m_eMemoryModel, CTVSession::MemoryModelLoadAll);
    EXPECT_EQ(CTVSession::m_stLoginTime.wYear + CTVSession::m_stLoginTime.wDay, 0);
    EXPECT_EQ(CTVSession::m_pTVMainWnd, nullptr);
    EXPECT_TRUE(CTVSession::m_strUserName.IsEmpty());
    EXPECT_FALSE(CTVSession::m_ptrConnection);
    EXPECT_TRUE(CTVSession::m_recEtaireia.Kodikos.IsEmpty());
    EXPECT_EQ(CTVSession::m_saPrtSetup.GetSize(), 0);
}

TEST(CTVSessionState, ObjectsForgetTheMainWindowAndEmptyTheRegistry)
{
    CWnd* const fake = reinterpret_cast<CWnd*>(0x1000);
    CTVSession::m_pTVMainWnd = fake;
    CTVSession::m_ptrConnection.CreateInstance();
    const _ConnectionPtr held = CTVSession::m_ptrConnection;
    CTVSession::m_saPrtSetup.Add(Printer("EPSON"));
    CTVSession::m_arrDlg.Add(fake);
    CTVSession::m_arrID.Add(1);
    CTVSession::m_strDataTypes.Add("1 - text");
    {
        CTVSession second;
        EXPECT_EQ(CTVSession::m_pTVMainWnd, nullptr);
        EXPECT_FALSE(CTVSession::m_ptrConnection);
        EXPECT_EQ(held.UseCount(), 1);
        EXPECT_EQ(CTVSession::m_arrDlg.GetSize(), 1);
        CTVSession::m_pTVMainWnd = fake;
    }
    EXPECT_EQ(CTVSession::m_pTVMainWnd, nullptr);
    EXPECT_EQ(CTVSession::m_arrDlg.GetSize(), 0);
    EXPECT_EQ(CTVSession::m_arrID.GetSize(), 0);
    EXPECT_EQ(CTVSession::m_strDataTypes.GetSize(), 0);
    EXPECT_EQ(CTVSession::m_saPrtSetup.GetSize(), 0);
}

TEST(CTVSessionState, PrinterDefinitionsAreOrderedByCodeWithoutRegardToCase)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {{"epson", "EPSON", 0}, {"Α1", "α2", -1}, {"OKI", "epson", 1}, {"", "A", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(CTVSession::ComparePrtSetup(Printer(c.a), Printer(c.b)), c.order) << c.a << " " << c.b;
    }
    CSortedArray<PRTSETUP_REC, const PRTSETUP_REC&> printers;
    printers.SetCompareFunction(CTVSession::ComparePrtSetup);
    for (const char* code : {"oki", "EPSON", "citizen"})
        printers.Add(Printer(code));
    printers.Sort();
    EXPECT_EQ(printers[0].KPP_PRN, "citizen");
    EXPECT_EQ(printers[2].KPP_PRN, "oki");
    EXPECT_EQ(printers.Find(Printer("Epson")), 1);
    EXPECT_EQ(printers.Find(Printer("star")), -1);
}

TEST(MenuStruct, CopyRebuildsTheListsInOrder)
{
    MENU_STRUCT source;
    EXPECT_EQ(source.strKppBasArx, "   ");
    EXPECT_EQ(source.strDefCodeEta, "    ");
    source.nKppYposys = 7;
    source.strPerYposys = "Αποθήκη";
    source.lstMenuID.AddTail("32771");
    source.lstMenuID.AddTail("32772");
    source.lstDefCode.AddTail("A");
    source.lstDefCode.AddTail("B");
    MENU_STRUCT target;
    target.lstMenuID.AddTail("stale");
    target.lstDefCode.AddTail("stale");
    target = source;
    EXPECT_EQ(target.nKppYposys, 7);
    EXPECT_EQ(target.strPerYposys, "Αποθήκη");
    ASSERT_EQ(target.lstMenuID.GetCount(), 2);
    EXPECT_EQ(target.lstMenuID.GetHead(), "32771");
    EXPECT_EQ(target.lstMenuID.GetTail(), "32772");
    EXPECT_EQ(target.lstDefCode.GetHead(), "A");
    CArray<MENU_STRUCT, const MENU_STRUCT&> menus;
    menus.Add(source);
    EXPECT_EQ(menus[0].lstDefCode.GetTail(), "B");
    target.Init();
    EXPECT_EQ(target.nKppYposys, 0);
    EXPECT_TRUE(target.lstMenuID.IsEmpty());
    EXPECT_EQ(target.strDefCodeApo, "   ");
}
