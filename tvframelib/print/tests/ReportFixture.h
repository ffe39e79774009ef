// A stock report over a small table of Greek items: its own page header, a report header, one
// detail line per record with a running total, a report footer with the total, and a line
// hook that can be made to fail or to ask for a stop at a given record.
#pragma once

#include "tvframelib/print/Print2Txt.h"
#include "tvframelib/print/tests/PrintTestSupport.h"

#include "platform/win32/Path.h"
#include "tests/support/AdoTestDb.h"
#include "tests/support/TempDrives.h"

#include <QtCore/QDir>

#include <QtCore/QStringList>

#include <atomic>

namespace tv::test {

inline const char* const kItemsTable = "CREATE TABLE ITEMS (CODE varchar(5), DESCR varchar(20), QTY int)";

// Rows of ITEMS as (code, description, quantity).
struct Item {
    const char* code;
    const char* descr;
    int qty;
};

// A database with an empty ITEMS table, drive C with the folders C:\Temp (the temporary
// folder) and C:\Print, and the printer EPSON.
class ItemsDbTest : public AdoBackendTest {
protected:
    void SetUp() override
    {
        AdoBackendTest::SetUp();
        if (IsSkipped())
            return;
        m_drives.MapDrive(u'C');
        m_oldTmp = qgetenv("TMP");
        qputenv("TMP", "C:\\Temp");
        QDir().mkpath(tv::NativePath(QStringLiteral("C:\\Temp")));
        QDir().mkpath(tv::NativePath(QStringLiteral("C:\\Print")));
        UseFixturePrinter();
        Exec(QString::fromUtf8(kItemsTable));
    }
    void TearDown() override
    {
        CTVSession::m_saPrtSetup.RemoveAll();
        qputenv("TMP", m_oldTmp);
        AdoBackendTest::TearDown();
    }
    void AddItem(const Item& item)
    {
        Exec(QStringLiteral("INSERT INTO ITEMS VALUES ('%1', '%2', %3)").arg(QString::fromUtf8(item.code), QString::fromUtf8(item.descr)).arg(item.qty));
    }

    TempDrives m_drives;
    QByteArray m_oldTmp;
};

class StockReport : public CPrint2Txt {
public:
    explicit StockReport(_ConnectionPtr connection, std::atomic<int>* destroyed = nullptr) : m_destroyed(destroyed)
    {
        m_pConnection = connection;
        m_code.nWidth = 5;
        m_descr.nWidth = 12;
        m_qty.nWidth = 4;
        m_qty.nAlign = 2;
        m_code.strPrnLabel = "Κωδ";
        m_descr.strPrnLabel = "Περιγραφή";
        m_qty.strPrnLabel = "Ποσ";
        // A client cursor holds every row, so the run itself (on a preview's worker thread)
        // never touches the connection of the thread that made the report.
        m_rows.CreateInstance();
        m_rows->Open(_variant_t("SELECT CODE, DESCR, QTY FROM ITEMS ORDER BY CODE"), m_pConnection, adOpenStatic, adLockReadOnly, adCmdText);
    }
    ~StockReport() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }

    BOOL Print() override { return Execute(m_rows); }
    BOOL PrintReportHeader() override
    {
        calls << QStringLiteral("RH");
        return WriteLine(CString("ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ"), CString("head"), FALSE);
    }
    BOOL PrintPageHeader() override
    {
        calls << QStringLiteral("PH%1").arg(GetPageNum() + 1);
        return WriteLine(AddColumnHeader(m_code) + AddColumnHeader(m_descr) + AddColumnHeader(m_qty), CString("title"), FALSE);
    }
    BOOL PrintLine(int bLast) override
    {
        const int record = GetLineNum() + 1;
        calls << QStringLiteral("L%1").arg(record);
        if (record == failAt)
            return FALSE;
        if (record == stopAt)
            RequestStop();
        const CString code = Field("CODE");
        const int qty = static_cast<int>(m_pRecordset->GetFields()->GetItem(_variant_t("QTY"))->GetValue());
        total += qty;
        (void)bLast;
        return WriteLine(AddStrColumnValue(m_code, code) + AddStrColumnValue(m_descr, Field("DESCR")) +
                             AddStrColumnValue(m_qty, CString(QString::number(qty))),
                         code);
    }
    BOOL PrintPageFooter() override
    {
        calls << QStringLiteral("PF");
        for (int i = 0; i < m_nPageFooterLines; ++i)
            if (!WriteLine(CString("--- συνέχεια ---"), CString("foot")))
                return FALSE;
        return TRUE;
    }
    BOOL PrintReportFooter() override
    {
        calls << QStringLiteral("RF");
        return WriteLine(CString("ΣΥΝΟΛΟ") + CString(QString::number(total)), CString("total"));
    }

    CString Field(const char* name) const
    {
        return CString(static_cast<_bstr_t>(m_pRecordset->GetFields()->GetItem(_variant_t(name))->GetValue()));
    }

    _RecordsetPtr m_rows;
    FLDINFO m_code, m_descr, m_qty;
    int failAt = 0;
    int stopAt = 0;
    int total = 0;
    QStringList calls;
    std::atomic<int>* m_destroyed;
};

} // namespace tv::test
