// Table names and parameter names by active program, the company's pictures and decimals, and
// the status-info adapter.
#include "tests/support/DbFixture.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/TVSession.h"

#include <gtest/gtest.h>
#include <array>

namespace {

class ProgramScope {
public:
    explicit ProgramScope(int program) { CTVSession::m_nActiveProg = program; }
    ~ProgramScope() { CTVSession::m_nActiveProg = 0; }
};

TEST(SessionLookups, TableNamesAndPrefixesByProgram)
{
    struct Case {
        int program;
        const char* prefix;
        const char* table;
    } cases[] = {
        {1, "EE_", "EE_KINHSEIS"}, {2, "GL_", "GL_KINHSEIS"},  {3, "AL_", "AL_KINHSEIS"}, {7, "PE_", "PE_KINHSEIS"},
        {15, "PE_", "PE_KINHSEIS"}, {8, "PA_", "GL_KINHSEIS"}, {9, "AP_", "AP_KINHSEIS"}, {10, "AX_", "AX_KINHSEIS"},
        {11, "TA_", "TA_KINHSEIS"}, {12, "DP_", "KINHSEIS"},    {16, "EP_", "KINHSEIS"},   {0, "", "KINHSEIS"},
        {31, "", "KINHSEIS"},
    };
    for (const Case& c : cases) {
        ProgramScope program(c.program);
        EXPECT_EQ(CTVSession::GetProthema(), c.prefix) << c.program;
        EXPECT_EQ(CTVSession::GetTableName(CString("KINHSEIS"), CString("ignored")), c.table) << c.program;
    }
}

TEST(SessionLookups, ParameterNamesOfTheAnalyticAccounting)
{
    struct Case {
        int program;
        const char* name;
        const char* result;
    } cases[] = {
        {3, "8DOS_DIR_GL", "8DOS_DIR_AL"},
        {3, "5KOD_HME_GEN", "6KOD_HME_ANA"},
        {3, "5EKT_SYNOL_YPOL", "6EKT_SYNOL_YPOL"},
        {3, "5KAT_ARTH_TYPE", "5KAT_ARTH_TYPE"},
        {3, "5kod_hme_gen", ""},
        {3, "9UNKNOWN", ""},
        {2, "9UNKNOWN", "9UNKNOWN"},
        {9, "8DOS_DIR_GL", ""},
    };
    for (const Case& c : cases) {
        ProgramScope program(c.program);
        EXPECT_EQ(CTVSession::GetStoEta(CString(c.name)), c.result) << c.program << " " << c.name;
    }
}

class SessionPictures : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        m_saved = {CTVSession::m_nPicDecAxia, CTVSession::m_nPicDecPosot, CTVSession::m_nPicDecTimMon, CTVSession::m_nDecIsoNom};
    }
    void TearDown() override
    {
        CTVSession::m_nPicDecAxia = m_saved[0];
        CTVSession::m_nPicDecPosot = m_saved[1];
        CTVSession::m_nPicDecTimMon = m_saved[2];
        CTVSession::m_nDecIsoNom = m_saved[3];
        for (CString* text : {&CTVSession::m_strPicPel, &CTVSession::m_strPicPro, &CTVSession::m_strPicPrnAxia, &CTVSession::m_strPicPrnPosot,
                              &CTVSession::m_strPicPrnAxiaMon, &CTVSession::m_strPicPosFPA, &CTVSession::m_strPicPosEkp})
            text->Empty();
        FrameworkDbTest::TearDown();
    }
    std::array<UINT, 4> m_saved{};
};

TEST_P(SessionPictures, CompanyParametersAndCurrencyGiveTheDecimals)
{
    ExecCompany(QStringLiteral("INSERT INTO dbo.STO_ETA (NAME, VAL, PERIGR) VALUES ('10PEL_PIC', '99.999', 'Πελάτες')"));
    ExecCompany(QStringLiteral("INSERT INTO dbo.STO_ETA (NAME, VAL, PERIGR) VALUES ('15DEC_POS_APO', '2', 'Ποσότητες')"));
    ExecCompany(QStringLiteral("INSERT INTO dbo.STO_ETA (NAME, VAL, PERIGR) VALUES ('18DEC_ISO_NOM', '6', 'Ισοτιμίες')"));
    ExecCompany(QStringLiteral("INSERT INTO dbo.STO_ETA (NAME, VAL, PERIGR) VALUES ('99DEF_KOD_NOM', 'EUR', 'Νόμισμα')"));
    CTVSession::LoadPics(CompanyConnection());
    EXPECT_EQ(CTVSession::m_strPicPel, "99.999");
    EXPECT_EQ(CTVSession::m_nPicDecPosot, 2u);
    EXPECT_EQ(CTVSession::m_nDecIsoNom, 6u);
    EXPECT_EQ(CTVSession::m_nPicDecAxia, 2u);
    EXPECT_EQ(CTVSession::m_nPicDecTimMon, 5u);
    EXPECT_EQ(CTVSession::m_strPicPrnAxia, CStringEx::MakePicture(14, 2, CString("9"), CString(","), CString("."), 1));
    EXPECT_EQ(CTVSession::m_strPicPrnAxiaMon, CStringEx::MakePicture(14, 5, CString("9"), CString(","), CString("."), 1));
    EXPECT_EQ(CTVSession::m_strPicPrnPosot, CStringEx::MakePicture(14, 2, CString("9"), CString(","), CString("."), 1));
    EXPECT_EQ(CTVSession::m_strPicPosFPA, CStringEx::MakePicture(6, 2, CString("9"), CString(","), CString("."), 1));
    EXPECT_FALSE(CTVSession::m_strPicPosEkp.IsEmpty());
}

TEST_P(SessionPictures, MissingParametersAndAnUnknownCurrencyGiveTheDefaults)
{
    ExecCompany(QStringLiteral("INSERT INTO dbo.STO_ETA (NAME, VAL, PERIGR) VALUES ('99DEF_KOD_NOM', 'Δ''Χ', 'Νόμισμα')"));
    CTVSession::m_nDecIsoNom = 9;
    CTVSession::LoadPics(CompanyConnection());
    EXPECT_EQ(CTVSession::m_nPicDecPosot, 0u);
    EXPECT_EQ(CTVSession::m_strPicPrnPosot, CStringEx::MakePicture(14, 0, CString("9"), CString(","), CString("."), 1));
    EXPECT_EQ(CTVSession::m_nDecIsoNom, 5u);
    EXPECT_EQ(CTVSession::m_nPicDecAxia, 2u);
    EXPECT_EQ(CTVSession::m_nPicDecTimMon, 4u);
}

TV_INSTANTIATE_BACKENDS(SessionPictures);

class RecordingAdapter : public IStatusInfoAdapter {
public:
    void ShowStatusInfoText(CString text) override { m_texts << text.qt(); }
    QStringList m_texts;
};

TEST(SessionStatusInfo, OnlyTheFirstAdapterReceivesTextsUntilItIsGone)
{
    CTVSession::ShowStatusInfoText(CString("nobody"));
    auto first = std::make_unique<RecordingAdapter>();
    RecordingAdapter second;
    EXPECT_EQ(CTVSession::GetStatusInfoAdapter(), first.get());
    CTVSession::ShowStatusInfoText(CString("Έτοιμο"));
    {
        RecordingAdapter copy(*first);
        EXPECT_EQ(CTVSession::GetStatusInfoAdapter(), first.get());
    }
    first.reset();
    EXPECT_EQ(CTVSession::GetStatusInfoAdapter(), nullptr);
    CTVSession::ShowStatusInfoText(CString("lost"));
    EXPECT_TRUE(second.m_texts.isEmpty());
    second.RegisterAdapter();
    CTVSession::ShowStatusInfoText(CString("Αποθήκευση"));
    EXPECT_EQ(second.m_texts, QStringList{"Αποθήκευση"});
    second.UnregisterAdapter();
    EXPECT_EQ(CTVSession::GetStatusInfoAdapter(), nullptr);
}

} // namespace
