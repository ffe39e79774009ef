// The framework's tables, as T-SQL scripts for the root and the company databases.
#include "tvframelib/data/FrameworkSchema.h"

namespace tv::data {

namespace {

// The catalogue's message columns, shared by zMessages_App and TV_CUSTOM_ZMESSAGES_APP.
#define TV_MESSAGE_COLUMNS                                                                          \
    "LangID int NOT NULL, TABLENAME varchar(50) NOT NULL, MsgID int NOT NULL, Prompt varchar(2000) NULL, " \
    "MSG_LABEL varchar(255) NULL, ToolTip varchar(1000) NULL, PrnLabel varchar(255) NULL, Status varchar(1000) NULL, "  \
    "MSGGROUP varchar(50) NULL, LABEL varchar(255) NULL, DEFINE varchar(100) NULL"

const char* const kRootTables[] = {
    "CREATE TABLE dbo.STO_ETA (NAME varchar(30) NOT NULL PRIMARY KEY, VAL varchar(4000) NULL, PERIGR varchar(255) NULL)",
    "CREATE TABLE dbo.PP_DOY (KPP_DOY varchar(4) NOT NULL PRIMARY KEY, PER_DOY varchar(50) NULL, KOD_DOY_TAX varchar(4) NULL)",
    "CREATE TABLE dbo.ETEREIES (Kodikos varchar(20) NOT NULL PRIMARY KEY, Epon varchar(100) NULL, Onoma varchar(50) NULL, "
    "OnPatros varchar(50) NULL, Epaggelma varchar(100) NULL, Odos varchar(100) NULL, Arithmos varchar(20) NULL, Poli varchar(50) NULL, "
    "TK varchar(10) NULL, AFM varchar(20) NULL, ADT varchar(20) NULL, AFAE varchar(20) NULL, KPP_DOY varchar(4) NULL, KatBIB varchar(50) NULL, "
    "Tel varchar(50) NULL, Fax varchar(50) NULL, Email varchar(100) NULL, URL varchar(255) NULL, ConnStr varchar(1000) NULL, "
    "SyntEpon varchar(50) NULL, SyntEpag varchar(50) NULL, Xrhsh varchar(15) NULL, FAR_ARI_MHTR varchar(255) NULL, "
    "FAR_ARI_MHTR_TSAY varchar(255) NULL, FAR_ARI_MHTR_TSAY2 varchar(255) NULL, FAR_ARI_MHTR_TSAY3 varchar(255) NULL, "
    "FAR_ARI_MHTR_TSAY4 varchar(255) NULL, FAR_ARI_MHTR_TSAY5 varchar(255) NULL, FAR_ARI_MHTR_SYN varchar(255) NULL, "
    "FAR_YP_YG varchar(255) NULL, FAR_CODE_YP_YG varchar(255) NULL, FAR_YP_YG_NOM varchar(255) NULL, FAR_CODE_YP_YG_NOM varchar(255) NULL, "
    "FAR_IMS_MHTR varchar(255) NULL, FAR_IMS_ARI_MHTR varchar(255) NULL, FAR_IMS_GEO_XOR varchar(255) NULL)",
    // companies removed by TV_Del_Etereia: the row as it was, who removed it and when
    "CREATE TABLE dbo.zETEREIES (Kodikos varchar(20) NOT NULL, Epon varchar(100) NULL, ConnStr varchar(1000) NULL, Xrhsh varchar(15) NULL, "
    "AFM varchar(20) NULL, DEL_USERNAME varchar(25) NULL, DEL_DBNAME varchar(128) NULL, DEL_TIME datetime NULL)",
    "CREATE TABLE dbo.LANGUAGES (LangCode int NOT NULL PRIMARY KEY, LangName varchar(50) NULL)",
    "CREATE TABLE dbo.USER_GROUPS (UsrGrpCode varchar(5) NOT NULL PRIMARY KEY, Descr varchar(100) NULL, FL_REMOTE char(1) NULL)",
    "CREATE TABLE dbo.USERS (UserName varchar(25) NOT NULL PRIMARY KEY, PWD varchar(255) NULL, Eponymia varchar(100) NULL, "
    "UsrGrpCode varchar(5) NULL, LangCode int NULL, DOMAIN_USERNAME_ALLOW varchar(1000) NULL, DOMAIN_USERNAME_DENY varchar(1000) NULL)",
    "CREATE TABLE dbo.USER_DB_DENY (UserName varchar(25) NOT NULL, Kodikos varchar(20) NOT NULL)",
    // menu rights of the windows of the entity codes 32 and 33 (company selection and the
    // administration dialogs): no key and no index, padded codes compare equal to unpadded texts
    "CREATE TABLE dbo.USER_DENY (UsrGrpCode char(5) NULL, EntityCode char(2) NULL, MENUID varchar(50) NULL, ObjCode varchar(50) NULL)",
    "CREATE TABLE dbo.PRTSETUP (KPP_PRN varchar(20) NOT NULL PRIMARY KEY, A_A varchar(10) NULL, ONO_EKT varchar(100) NULL, "
    "FWD_L_F int NULL, REV_L_F int NULL, LARG_M_T int NULL, LARG_M_B int NULL, SMAL_M_T int NULL, SMAL_M_B int NULL, "
    "NLQ_ON varbinary(64) NULL, NLQ_OFF varbinary(64) NULL, EMP_ON varbinary(64) NULL, EMP_OFF varbinary(64) NULL, "
    "DUB_ON varbinary(64) NULL, DUB_OFF varbinary(64) NULL, ELI_ON varbinary(64) NULL, ELI_OFF varbinary(64) NULL, "
    "COM_ON varbinary(64) NULL, COM_OFF varbinary(64) NULL, EXP_ON varbinary(64) NULL, EXP_OFF varbinary(64) NULL, "
    "UND_ON varbinary(64) NULL, UND_OFF varbinary(64) NULL, ITA_ON varbinary(64) NULL, ITA_OFF varbinary(64) NULL, "
    "LIN18_ON varbinary(64) NULL, LIN18_OFF varbinary(64) NULL, OCRA_ON varbinary(64) NULL, OCRA_OFF varbinary(64) NULL, "
    "BAC_LIN varbinary(64) NULL, FWD_LIN varbinary(64) NULL, PAG_LEN varbinary(64) NULL, LIN_SPA varbinary(64) NULL, "
    "FOR_FEE varbinary(64) NULL, TOP_MAR varbinary(64) NULL, BOT_MAR varbinary(64) NULL, LEF_MAR varbinary(64) NULL, "
    "RIG_MAR varbinary(64) NULL, CLE_MAR varbinary(64) NULL, SETUP varbinary(255) NULL, RESET_FLAG varbinary(255) NULL)",
    "CREATE TABLE dbo.PRTUSERS (UserName varchar(25) NOT NULL, KPP_PRN varchar(20) NOT NULL, USER_PATH varchar(255) NOT NULL, AA int NULL, "
    "PRIMARY KEY (UserName, KPP_PRN, USER_PATH))",
    "CREATE TABLE dbo.PP_BAS_ARX (KPP_BAS_ARX varchar(10) NOT NULL PRIMARY KEY, PER_BAS_ARX varchar(100) NULL)",
    "CREATE TABLE dbo.PP_TAB_DIATH (KPP_BAS_ARX varchar(10) NOT NULL, KPP_TAB_GRP varchar(10) NOT NULL, TAB_CODE varchar(20) NOT NULL, "
    "TAB_PERIGR varchar(100) NULL, PRIMARY KEY (KPP_BAS_ARX, KPP_TAB_GRP, TAB_CODE))",
    "CREATE TABLE dbo.PP_YPOSYS (APP_TYPE int NOT NULL, KPP_YPOSYS int NOT NULL, PER_YPOSYS varchar(100) NULL, RESOURCE_ID int NULL, "
    "RESOURCE_DEFINE varchar(100) NULL, SEPARATOR_GRP varchar(10) NULL, TAXINOM int NULL, FL_ACTIVE char(1) NULL, FL_STD char(1) NULL, "
    "DEF_APO_CODE varchar(20) NULL, DEF_KOD_ETA varchar(20) NULL, KPP_BAS_ARX varchar(10) NULL, PRIMARY KEY (APP_TYPE, KPP_YPOSYS))",
    "CREATE TABLE dbo.PP_YPOSYS_KATHG (APP_TYPE int NOT NULL, RESOURCE_ID int NOT NULL, MENU_ID varchar(20) NOT NULL, "
    "PER_YPO_KATHG varchar(100) NULL, DEF_CODE varchar(20) NULL, PRIMARY KEY (APP_TYPE, RESOURCE_ID, MENU_ID))",
    "CREATE TABLE dbo.zMessages_App (" TV_MESSAGE_COLUMNS ", PRIMARY KEY (LangID, TABLENAME, MsgID))",
    "CREATE TABLE dbo.zTABLES (TABLENAME varchar(50) NOT NULL PRIMARY KEY, PERIGR_ID int NULL, TITLE_ID int NULL, SXOLIO varchar(255) NULL, "
    "SQL_TEXT varchar(8000) NULL)",
    "CREATE TABLE dbo.zFIELDS (TABLENAME varchar(50) NOT NULL, FLDNAME varchar(50) NOT NULL, FLDTYPE int NULL, FLDLEN int NULL, FLDDEC int NULL, "
    "PERIGR_ID int NULL, PRN_TITLE_ID int NULL, LBL_TITLE_ID int NULL, STATUS_MSG_ID int NULL, EDT_PICTURE varchar(50) NULL, "
    "PRN_PICTURE varchar(50) NULL, WIDTH int NULL, OK_SORT int NULL, OK_DEF_SORT int NULL, SXOLIO varchar(255) NULL, FLDORDER int NULL, "
    "ALIGN varchar(1) NULL, COLKEY int NULL, VISIBLE int NULL, PRIMARY KEY (TABLENAME, FLDNAME))",
    "CREATE TABLE dbo.zFLDTYPE (FLDTYPE int NOT NULL PRIMARY KEY, SXOLIO varchar(100) NULL, FL_ORI_PED char(1) NULL)",
    // one row per login, kept by TV_UserLogin
    "CREATE TABLE dbo.USERS_LOGIN (RN_USERS_LOGIN int IDENTITY(1,1) PRIMARY KEY, SPID varchar(20) NULL, OSComputerNm varchar(50) NULL, "
    "AppUserNm varchar(25) NULL, OSUserNm varchar(50) NULL, OSComputerIP varchar(20) NULL, OSComputerMAC varchar(20) NULL, "
    "OSClientPID int NULL, LOGIN_TIME datetime NULL, LOGOUT_TIME datetime NULL, DBNm varchar(20) NULL, STATUS smallint NULL)",
};

const char* const kCompanyTables[] = {
    "CREATE TABLE dbo.STO_ETA (NAME varchar(30) NOT NULL PRIMARY KEY, VAL varchar(4000) NULL, PERIGR varchar(255) NULL)",
    // menu rights of the windows that work on the company database (the root copy serves the
    // windows of the entity codes 32 and 33)
    "CREATE TABLE dbo.USER_DENY (UsrGrpCode char(5) NULL, EntityCode char(2) NULL, MENUID varchar(50) NULL, ObjCode varchar(50) NULL)",
    "CREATE TABLE dbo.PP_XEN_NOM (KPP_XEN_NOM varchar(10) NOT NULL PRIMARY KEY, DEKAD_AXIA int NULL, DEKAD_TIM_MON int NULL)",
    "CREATE TABLE dbo.TV_CUSTOM_ZMESSAGES_APP (" TV_MESSAGE_COLUMNS ", PRIMARY KEY (LangID, TABLENAME, MsgID))",
    "CREATE TABLE dbo.TV_CLASSES (RN_CLASSES int IDENTITY(1,1) PRIMARY KEY, CLASS_NAME varchar(100) NULL, CLASS_FLAG varchar(20) NULL)",
    "CREATE TABLE dbo.TV_CRIT_HEAD (RN_CRIT_HEAD int IDENTITY(1,1) PRIMARY KEY, CRIT_DESCR varchar(255) NULL, UserName varchar(25) NULL, "
    "FL_OWNERSHIP int NULL, RN_CLASSES int NULL, LU_TIME datetime NULL, LU_UPD_TIME datetime NULL)",
    "CREATE TABLE dbo.TV_CRIT_LINES (RN_CRIT_HEAD int NOT NULL, AA int NOT NULL, DEPTH int NULL, RUNTIME_CLASS varchar(100) NULL, "
    "DLG_CTRL_ID int NULL, CTRL_NAME varchar(100) NULL, VAL varchar(8000) NULL, PRIMARY KEY (RN_CRIT_HEAD, AA))",
    "CREATE TABLE dbo.TV_TABLES (RN_TABLE int NOT NULL PRIMARY KEY, TABLE_NAME varchar(128) NULL, DEF_ALIAS varchar(50) NULL)",
    "CREATE TABLE dbo.TV_FIELDS (RN_FIELDS int NOT NULL PRIMARY KEY, RN_TABLE int NULL, FLD_NAME varchar(128) NULL, IS_KEY int NULL)",
    "CREATE TABLE dbo.TV_BROWSER_HEAD (RN_BROWSER_HEAD int NOT NULL PRIMARY KEY, RN_CLASSES int NULL, RN_TABLE int NULL, "
    "TABLE_ALIAS varchar(50) NULL, TABLE_JOIN varchar(2000) NULL, KEY_TABLE int NULL)",
    "CREATE TABLE dbo.TV_BROWSER_LINES (RN_BROWSER_LINES int NOT NULL PRIMARY KEY, RN_BROWSER_HEAD int NULL, RN_FIELDS int NULL, "
    "CUSTOM_FIELD varchar(2000) NULL, FLD_ALIAS varchar(128) NULL, AA int NULL, MSG_GROUP varchar(50) NULL, WIDTH int NULL, LABEL varchar(255) NULL)",
    "CREATE TABLE dbo.TV_BROWSER_LINES_RIGHTS (RN_BROWSER_LINES int NOT NULL, UserName varchar(25) NULL, UsrGrpCode varchar(5) NULL)",
    "CREATE TABLE dbo.PP_USER_DEF_VAL (USERNAME varchar(25) NOT NULL PRIMARY KEY, KPP_KOD_ETA_DEF varchar(20) NULL)",
    "CREATE TABLE dbo.PP_SEARCH_GROUP (KPP_SEARCH_GROUP varchar(20) NOT NULL PRIMARY KEY)",
    "CREATE TABLE dbo.PP_SEARCH_KEY (KPP_SEARCH_GROUP varchar(20) NOT NULL, KPP_SEARCH_KEY varchar(50) NOT NULL, FL_VISIBLE char(1) NULL, "
    "FL_EDITABLE char(1) NULL, DEF_VALUE varchar(255) NULL, KEY_ORDER int NULL, PRIMARY KEY (KPP_SEARCH_GROUP, KPP_SEARCH_KEY))",
    "CREATE TABLE dbo.PP_SEARCH_FIELD (KPP_SEARCH_GROUP varchar(20) NOT NULL, KPP_SEARCH_KEY varchar(50) NOT NULL, "
    "KPP_SEARCH_FIELD varchar(128) NOT NULL, FL_VISIBLE char(1) NULL, WIDTH int NULL, FIELD_ORDER int NULL, "
    "PRIMARY KEY (KPP_SEARCH_GROUP, KPP_SEARCH_KEY, KPP_SEARCH_FIELD))",
    "CREATE TABLE dbo.TV_CRYSTAL_RPT (RUNTIME_CLASS varchar(100) NOT NULL, PRINT_ID int NOT NULL, RPT_NAME varchar(255) NULL, "
    "STORED_PROC_NAME varchar(128) NULL, SUB_RPT_NAMES varchar(1000) NULL, PRIMARY KEY (RUNTIME_CLASS, PRINT_ID))",
    "CREATE TABLE dbo.TV_USR_PRN_FLD (TABLENAME varchar(50) NOT NULL, FLDNAME varchar(50) NOT NULL, FLDTYPE int NULL, FLDLEN int NULL, "
    "FLDDEC int NULL, PERIGR varchar(255) NULL, PICTURE varchar(50) NULL, ALIGN varchar(1) NULL, PRIMARY KEY (TABLENAME, FLDNAME))",
    "CREATE TABLE dbo.DI_PP_FORMAT_SYNT (FL_PEL_PRO char(1) NOT NULL, KPP_KOD_ETA varchar(20) NOT NULL, PEL_PRO_CODE varchar(20) NOT NULL, "
    "USERNAME varchar(25) NOT NULL, KPP_PRN varchar(20) NOT NULL, PRIORITY int NULL, DESCR varchar(255) NULL, PORT varchar(255) NULL, "
    "PRIMARY KEY (FL_PEL_PRO, KPP_KOD_ETA, PEL_PRO_CODE, USERNAME, KPP_PRN))",
    "CREATE TABLE dbo.TV_REP_HEAD (REP_CODE varchar(20) NOT NULL PRIMARY KEY, REP_PERIGR varchar(255) NULL, FL_INP_OUT varchar(1) NULL, "
    "FILE_NAME varchar(255) NULL, SP_NAME varchar(128) NULL, FILE_DELIMITED varchar(10) NULL, FL_DOS_FORMAT varchar(1) NULL, "
    "FL_REL_TABLES varchar(1) NULL, FL_USE_LUTIME varchar(1) NULL, TABLE_NAME varchar(128) NULL, FL_TYPE varchar(1) NULL, "
    "EXT_PRG_CALL varchar(255) NULL, FREE_TEXT varchar(2000) NULL, LU_TIME datetime NULL)",
    "CREATE TABLE dbo.TV_REP_LINES (REP_CODE varchar(20) NOT NULL, RN_TV_REP_LINES int NOT NULL, SEIRA_TAX int NULL, TABLE_NAME varchar(128) NULL, "
    "FIELD_NAME varchar(128) NULL, CALC_FIELD varchar(2000) NULL, COL_LENGTH int NULL, COL_JUSTIFY varchar(1) NULL, DEF_VALUE varchar(255) NULL, "
    "FL_NUMERIC varchar(1) NULL, MASK varchar(50) NULL, FILTER_CONDTN varchar(2000) NULL, AGGREGATE_FN varchar(20) NULL, FL_GROUP_BY varchar(1) NULL, "
    "ORDER_BY_SEQ varchar(10) NULL, COL_TYPE int NULL, FL_IMP_EXP varchar(1) NULL, FL_DOS_FORMAT varchar(1) NULL, FL_IDENTITY varchar(1) NULL, "
    "PRIMARY KEY (REP_CODE, RN_TV_REP_LINES))",
    "CREATE TABLE dbo.TV_REP_PRM_ORI (REP_CODE varchar(20) NOT NULL, RN_TV_REP_PRM_ORI int NOT NULL, PRM_VARIABLE varchar(50) NULL, "
    "PRM_DEF_VALUE varchar(255) NULL, SEIRA_TAX int NULL, PRIMARY KEY (REP_CODE, RN_TV_REP_PRM_ORI))",
    "CREATE TABLE dbo.TV_REP_PRM_VAL (REP_CODE varchar(20) NOT NULL, RN_TV_REP_PRM_ORI int NOT NULL, USR_CODE varchar(25) NOT NULL, "
    "PRM_ACT_VALUE varchar(255) NULL, PRIMARY KEY (REP_CODE, RN_TV_REP_PRM_ORI, USR_CODE))",
};

#undef TV_MESSAGE_COLUMNS

QStringList ScriptOf(const char* const* statements, size_t count)
{
    QStringList script;
    for (size_t i = 0; i < count; ++i)
        script << QString::fromUtf8(statements[i]);
    return script;
}

} // namespace

const QStringList& RootSchemaScript()
{
    static const QStringList script = ScriptOf(kRootTables, std::size(kRootTables));
    return script;
}

const QStringList& CompanySchemaScript()
{
    static const QStringList script = ScriptOf(kCompanyTables, std::size(kCompanyTables));
    return script;
}

void RunSchemaScript(const _ConnectionPtr& connection, const QStringList& script)
{
    for (const QString& statement : script)
        connection->Execute(_bstr_t(statement), nullptr, 129L); // text, no rows
}

} // namespace tv::data
