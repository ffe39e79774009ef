// Saving recordsets in ADO's XML rowset format and opening them again, on rows of each back-end.
#include "platform/ado/Ado.h"
#include "platform/ado/tests/RecordsetTestSupport.h"
#include "tests/support/AdoTestDb.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>

namespace {

const QString kNsS = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString kNsDt = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QString kNsRs = QStringLiteral("urn:schemas-microsoft-com:rowset");
const QString kNsZ = QStringLiteral("#RowsetSchema");

using tv::test::ErrorOf;
using tv::test::Text;

class AdoRecordsetXml : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        AdoBackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec("CREATE TABLE KINDS (ID int PRIMARY KEY, T varchar(40), C char(5), I smallint, B bit, R real, F float, D decimal(12,4), "
             "M money, DT datetime, BIN varbinary(10), TX text)");
        Exec("INSERT INTO KINDS VALUES (1, 'Ελληνικά \"<&>'' τέλος', 'αβ', -12, 1, 0.5, 1234.5678901234, 12345678.1234, 19.99, "
             "'2009-05-17 13:45:12', NULL, 'κείμενο')");
        Exec("INSERT INTO KINDS (ID) VALUES (2)");
        m_conn = Connection();
        m_path = m_dir.filePath(QStringLiteral("kinds.xml"));
    }
    _RecordsetPtr OpenKinds(LockTypeEnum lock = adLockOptimistic)
    {
        _RecordsetPtr rs;
        rs.CreateInstance();
        rs->Open(Text("SELECT * FROM KINDS ORDER BY ID"), m_conn, adOpenStatic, lock, adCmdText);
        return rs;
    }
    _RecordsetPtr OpenFile(LockTypeEnum lock = adLockBatchOptimistic)
    {
        _RecordsetPtr rs;
        rs.CreateInstance();
        rs->Open(_variant_t(m_path), Text("Provider=MSPersist;"), adOpenForwardOnly, lock, adCmdFile);
        return rs;
    }
    QTemporaryDir m_dir;
    QString m_path;
    _ConnectionPtr m_conn;
};

TEST_P(AdoRecordsetXml, SavedFileFollowsTheRowsetSchema)
{
    OpenKinds()->Save(_variant_t(m_path), adPersistXML);
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader r(&file);
    ASSERT_TRUE(r.readNextStartElement());
    EXPECT_EQ(u"xml", r.name());
    QMap<QString, QString> types;  // attribute name -> dt:type/rs:dbtype
    QStringList keys;
    QStringList rowValues;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const QXmlStreamAttributes a = r.attributes();
        if (r.namespaceUri() == kNsS && r.name() == u"Schema") {
            EXPECT_EQ(u"RowsetSchema", a.value(QStringLiteral("id")));
        }
        if (r.namespaceUri() == kNsS && r.name() == u"ElementType") {
            EXPECT_EQ(u"row", a.value(QStringLiteral("name")));
        }
        if (r.namespaceUri() == kNsS && r.name() == u"AttributeType") {
            const QString name = a.value(QStringLiteral("name")).toString();
            if (a.value(kNsRs, QStringLiteral("keycolumn")) == u"true")
                keys << name;
            EXPECT_EQ(u"KINDS", a.value(kNsRs, QStringLiteral("basetable")).toString().toUpper()) << name.toStdString();
            ASSERT_TRUE(r.readNextStartElement());
            ASSERT_EQ(u"datatype", r.name());
            const QXmlStreamAttributes d = r.attributes();
            types[name] = d.value(kNsDt, QStringLiteral("type")).toString() + u'/' + d.value(kNsRs, QStringLiteral("dbtype")).toString();
        }
        if (r.namespaceUri() == kNsZ && r.name() == u"row")
            rowValues << a.value(QStringLiteral("T")).toString() + u'|' + a.value(QStringLiteral("DT")).toString() + u'|' +
                             a.value(QStringLiteral("D")).toString() + u'|' + QString::number(a.size());
    }
    ASSERT_FALSE(r.hasError()) << r.errorString().toStdString();
    const QMap<QString, QString> expected{
        {"ID", "int/"},          {"T", "string/str"},        {"C", "string/str"},       {"I", "i2/"},
        {"B", "boolean/"},       {"R", "r4/"},               {"F", "float/"},           {"D", "number/numeric"},
        {"M", "number/currency"}, {"DT", "dateTime/timestamp"}, {"BIN", "bin.hex/"},    {"TX", "string/str"},
    };
    EXPECT_EQ(expected, types);
    EXPECT_EQ(QStringList{"ID"}, keys);
    EXPECT_EQ((QStringList{QStringLiteral("Ελληνικά \"<&>' τέλος|2009-05-17T13:45:12|12345678.1234|11"), QStringLiteral("|||1")}), rowValues);
}

TEST_P(AdoRecordsetXml, ASavedRecordsetOpensAgainValueForValue)
{
    _RecordsetPtr source = OpenKinds();
    source->Save(_variant_t(m_path), adPersistXML);
    EXPECT_EQ(AdoHr::FileExists, ErrorOf([&] { source->Save(_variant_t(m_path), adPersistXML); }));
    _RecordsetPtr copy = OpenFile();
    ASSERT_EQ(source->GetFields()->GetCount(), copy->GetFields()->GetCount());
    ASSERT_EQ(2, copy->GetRecordCount());
    source->MoveFirst();
    while (!source->GetEOF()) {
        for (long c = 0; c < source->GetFields()->GetCount(); ++c) {
            const FieldPtr a = source->GetFields()->ItemAt(c);
            const FieldPtr b = copy->GetFields()->ItemAt(c);
            SCOPED_TRACE(a->GetName().qt().toStdString());
            EXPECT_EQ(a->GetName().qt(), b->GetName().qt());
            EXPECT_EQ(a->GetType(), b->GetType());
            EXPECT_TRUE(a->GetValue() == b->GetValue());
        }
        source->MoveNext();
        copy->MoveNext();
    }
}

TEST_P(AdoRecordsetXml, UnderAFilterOnlyTheShownRowsAreSaved)
{
    _RecordsetPtr rs = OpenKinds();
    rs->PutFilter(_bstr_t(QStringLiteral("ID = 2")));
    rs->Save(_variant_t(m_path), adPersistXML);
    _RecordsetPtr copy = OpenFile();
    EXPECT_EQ(1, copy->GetRecordCount());
    EXPECT_EQ(2, static_cast<long>(copy->GetFields()->GetItem(Text("ID"))->GetValue()));
}

TEST_P(AdoRecordsetXml, PendingChangesSurviveTheFileAndAreWrittenLater)
{
    _RecordsetPtr rs = OpenKinds(adLockBatchOptimistic);
    rs->GetFields()->GetItem(Text("T"))->PutValue(Text("αλλαγμένο"));
    rs->MoveNext();
    rs->Delete();
    rs->AddNew();
    rs->GetFields()->GetItem(Text("ID"))->PutValue(_variant_t(3L));
    rs->GetFields()->GetItem(Text("T"))->PutValue(Text("νέο"));
    rs->Update();
    rs->Save(_variant_t(m_path), adPersistXML);

    _RecordsetPtr copy = OpenFile();
    EXPECT_EQ(2, copy->GetRecordCount());  // the deleted row is pending, not shown
    EXPECT_EQ(adRecModified, copy->GetStatus());
    EXPECT_EQ(QStringLiteral("Ελληνικά \"<&>' τέλος"), copy->GetFields()->GetItem(Text("T"))->GetOriginalValue().BstrText());
    copy->MoveNext();
    EXPECT_EQ(adRecNew, copy->GetStatus());
    copy->PutRefActiveConnection(Connection());
    EXPECT_EQ(S_OK, ErrorOf([&] { copy->UpdateBatch(); }));

    _RecordsetPtr check = OpenKinds(adLockReadOnly);
    EXPECT_EQ(2, check->GetRecordCount());
    EXPECT_EQ(QStringLiteral("αλλαγμένο"), check->GetFields()->GetItem(Text("T"))->GetValue().BstrText());
    check->MoveNext();
    EXPECT_EQ(3, static_cast<long>(check->GetFields()->GetItem(Text("ID"))->GetValue()));
}

TEST_P(AdoRecordsetXml, MissingOrBrokenFilesOpenNothing)
{
    _RecordsetPtr rs;
    rs.CreateInstance();
    EXPECT_EQ(AdoHr::FileNotFound, ErrorOf([&] { OpenFile(); }));
    for (const char* text : {"<xml><rs:data/></xml>", "not xml at all", "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'><s:Schema>"}) {
        QFile::remove(m_path);
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        SCOPED_TRACE(text);
        EXPECT_EQ(E_FAIL, ErrorOf([&] { rs->Open(_variant_t(m_path), Text("Provider=MSPersist;"), adOpenForwardOnly, adLockOptimistic, adCmdFile); }));
        EXPECT_EQ(adStateClosed, rs->GetState());
    }
}

// Fields of one name (a join selecting A.NAME and B.NAME), or named like the attribute another
// field is given, each keep their own attribute: the file is XML and opens value for value.
TEST_P(AdoRecordsetXml, FieldsOfOneNameKeepTheirOwnValues)
{
    Exec("CREATE TABLE A (ID int PRIMARY KEY, NAME varchar(20))");
    Exec("CREATE TABLE B (ID int PRIMARY KEY, NAME varchar(20))");
    Exec("INSERT INTO A VALUES (1, 'Άλφα')");
    Exec("INSERT INTO B VALUES (1, 'Βήτα')");
    _RecordsetPtr rs;
    rs.CreateInstance();
    rs->Open(Text("SELECT A.NAME, B.NAME, 'x' AS [c 0], 'y' AS c1, 'z' AS c2 FROM A JOIN B ON B.ID = A.ID"), m_conn, adOpenStatic, adLockReadOnly,
             adCmdText);
    rs->Save(_variant_t(m_path), adPersistXML);

    _RecordsetPtr copy = OpenFile();
    ASSERT_EQ(1, copy->GetRecordCount());
    const char* const names[] = {"NAME", "NAME", "c 0", "c1", "c2"};
    const char* const values[] = {"Άλφα", "Βήτα", "x", "y", "z"};
    ASSERT_EQ(5, copy->GetFields()->GetCount());
    for (long i = 0; i < 5; ++i) {
        EXPECT_EQ(QString::fromUtf8(names[i]), copy->GetFields()->ItemAt(i)->GetName().qt()) << i;
        EXPECT_EQ(QString::fromUtf8(values[i]), copy->GetFields()->ItemAt(i)->GetValue().BstrText()) << i;
    }
}

// A second schema after rows would give the rows read a width they do not have.
TEST_P(AdoRecordsetXml, AFileWithASecondSchemaIsRefused)
{
    OpenKinds()->Save(_variant_t(m_path), adPersistXML);
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray xml = f.readAll();
    f.close();
    const qsizetype from = xml.indexOf("<s:Schema");
    const qsizetype to = xml.indexOf("</s:Schema>") + qsizetype(sizeof("</s:Schema>") - 1);
    ASSERT_TRUE(from > 0 && to > from);
    xml.insert(xml.indexOf("</xml>"), xml.mid(from, to - from));  // after rs:data
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xml);
    f.close();
    _RecordsetPtr rs;
    rs.CreateInstance();
    EXPECT_EQ(E_FAIL, ErrorOf([&] { rs->Open(_variant_t(m_path), Text("Provider=MSPersist;"), adOpenForwardOnly, adLockOptimistic, adCmdFile); }));
    EXPECT_EQ(adStateClosed, rs->GetState());
}

TV_INSTANTIATE_BACKENDS(AdoRecordsetXml);

} // namespace
