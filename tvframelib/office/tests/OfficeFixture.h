// A company database with a small application schema (cities, customers, shipments with two
// keys to cities) and helpers that write data-exchange definitions, on both back-ends.
#pragma once

#include "tests/support/DbFixture.h"
#include "tests/support/TempDrives.h"

#include "platform/mfc/FileDialog.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/Path.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv::test {

// Answers every box with OK and keeps its text.
struct OfficeBoxes {
    OfficeBoxes()
    {
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& r) {
            texts.push_back(r.text.toStdString());
            return IDOK;
        });
    }
    ~OfficeBoxes() { tv::SetMessageBoxResponder({}); }
    std::vector<std::string> texts;
};

// One field line of a definition; empty texts are written as NULL.
struct LineSpec {
    int rn = 0;
    int seq = 0;
    const char* table = "";
    const char* field = "";
    int width = 0;
    const char* justify = "L";
    const char* numeric = "0";
    const char* mask = "";
    const char* defValue = "";
    const char* calc = "";
    const char* filter = "";
    const char* orderBy = "";
    const char* include = "1";
    const char* identity = "0";
};

struct HeadSpec {
    const char* code = "EXP1";
    const char* perigr = "Πελάτες";
    const char* file = "C:\\Out\\exp.txt";
    const char* sp = "";
    const char* delimiter = "Π";
    const char* dos = "0";
    const char* table = "CUST";
    const char* type = "0";
    const char* useLuTime = "0";
};

class OfficeDbTest : public FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_drives.MapDrive(u'C');
        QDir().mkpath(tv::NativePath(QStringLiteral("C:\\Out")));
        ExecCompany("CREATE TABLE CITY (CODE varchar(10) NOT NULL PRIMARY KEY, NAME varchar(50) NULL)");
        ExecCompany("CREATE TABLE CUST (CODE varchar(10) NOT NULL PRIMARY KEY, NAME varchar(50) NULL, CITY varchar(10) NULL, "
                    "BAL float NULL, LU_TIME datetime NULL, CONSTRAINT FK_CUST_CITY FOREIGN KEY (CITY) REFERENCES CITY (CODE))");
        ExecCompany("CREATE TABLE SHIP (ID int NOT NULL PRIMARY KEY, FROM_CITY varchar(10) NULL, TO_CITY varchar(10) NULL, "
                    "CONSTRAINT FK_SHIP_FROM FOREIGN KEY (FROM_CITY) REFERENCES CITY (CODE), "
                    "CONSTRAINT FK_SHIP_TO FOREIGN KEY (TO_CITY) REFERENCES CITY (CODE))");
        ExecCompany("INSERT INTO CITY VALUES ('ATH', 'Αθήνα')");
        ExecCompany("INSERT INTO CITY VALUES ('THE', 'Θεσσαλονίκη')");
        ExecCompany("INSERT INTO CUST VALUES ('C1', 'Παπαδόπουλος & Σια', 'ATH', 12.5, '20261201 10:00:00')");
        ExecCompany("INSERT INTO CUST VALUES ('C2', 'Αλεξίου', 'THE', 1234.75, '20261210 10:00:00')");
        ExecCompany("INSERT INTO CUST VALUES ('C3', 'Νίκου', NULL, 0, NULL)");
        ExecCompany("INSERT INTO SHIP VALUES (1, 'ATH', 'THE')");
    }
    void TearDown() override
    {
        tv::SetFileDialogResponder({});
        FrameworkDbTest::TearDown();
    }

    static QString Text(const char* value)
    {
        const QString text = QString::fromUtf8(value);
        if (text.isEmpty())
            return QStringLiteral("NULL");
        return QChar(u'\'') + QString(text).replace(u'\'', QLatin1String("''")) + QChar(u'\'');
    }
    void AddHead(const HeadSpec& h)
    {
        ExecCompany(QStringLiteral("INSERT INTO TV_REP_HEAD (REP_CODE, REP_PERIGR, FL_INP_OUT, FILE_NAME, SP_NAME, FILE_DELIMITED, "
                                   "FL_DOS_FORMAT, FL_REL_TABLES, FL_USE_LUTIME, TABLE_NAME, FL_TYPE) VALUES (%1, %2, 'O', %3, %4, %5, %6, '1', %7, %8, %9)")
                        .arg(Text(h.code), Text(h.perigr), Text(h.file), Text(h.sp), Text(h.delimiter), Text(h.dos), Text(h.useLuTime),
                             Text(h.table), Text(h.type)));
    }
    void AddLine(const char* code, const LineSpec& l)
    {
        ExecCompany(QStringLiteral("INSERT INTO TV_REP_LINES (REP_CODE, RN_TV_REP_LINES, SEIRA_TAX, TABLE_NAME, FIELD_NAME, CALC_FIELD, "
                                   "COL_LENGTH, COL_JUSTIFY, DEF_VALUE, FL_NUMERIC, MASK, FILTER_CONDTN, ORDER_BY_SEQ, FL_IMP_EXP, FL_IDENTITY) "
                                   "VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14, %15)")
                        .arg(Text(code))
                        .arg(l.rn)
                        .arg(l.seq)
                        .arg(Text(l.table), Text(l.field), Text(l.calc))
                        .arg(l.width)
                        .arg(Text(l.justify), Text(l.defValue), Text(l.numeric), Text(l.mask), Text(l.filter), Text(l.orderBy),
                             Text(l.include), Text(l.identity)));
    }

    TempDrives m_drives;
};

} // namespace tv::test
