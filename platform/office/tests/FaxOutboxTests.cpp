// The fax outbox: jobs queued with copies of their documents, listed back in order, their
// status changed and removed; names and numbers never reach a path; damaged job files are
// passed over and kept.
#include "platform/office/FaxOutbox.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

using namespace tv::office;

class FaxOutboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("TV_FAX_OUTBOX", m_dir.filePath(QStringLiteral("outbox")).toUtf8());
        m_document = m_dir.filePath(QStringLiteral("τιμολόγιο.txt"));
        QFile file(m_document);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("page 1\r\n");
    }
    void TearDown() override { qunsetenv("TV_FAX_OUTBOX"); }

    FaxJob Job(const QString& number) const
    {
        FaxJob job;
        job.service = QStringLiteral("Zetafax");
        job.owner = QStringLiteral("maria");
        job.fields.insert(QStringLiteral("number"), number);
        job.fields.insert(QStringLiteral("recipient"), QStringLiteral("Φαρμακείο\nΑθηνών \\ Κέντρο"));
        job.documents = {m_document};
        return job;
    }

    QTemporaryDir m_dir;
    QString m_document;
};

TEST_F(FaxOutboxTest, QueueListStatusAndDelete)
{
    QString error;
    FaxJob first = Job(QStringLiteral("210 1234567"));
    FaxJob second = Job(QStringLiteral("../../etc/passwd"));
    ASSERT_TRUE(QueueFaxJob(first, error)) << error.toStdString();
    ASSERT_TRUE(QueueFaxJob(second, error)) << error.toStdString();

    const std::vector<FaxJob> jobs = ListFaxJobs();
    ASSERT_EQ(2u, jobs.size());
    EXPECT_EQ(first.id, jobs[0].id);
    EXPECT_EQ(QStringLiteral("Φαρμακείο\nΑθηνών \\ Κέντρο"), jobs[0].Field(QStringLiteral("recipient")));
    EXPECT_EQ(QStringLiteral("../../etc/passwd"), jobs[1].Field(QStringLiteral("number")));
    EXPECT_EQ(QStringLiteral("maria"), jobs[1].owner);
    EXPECT_EQ(QStringList{QStringLiteral("τιμολόγιο.txt")}, jobs[0].documentNames);
    ASSERT_EQ(1, jobs[0].documents.size());
    EXPECT_EQ(QDir::cleanPath(FaxOutboxFolder()), QFileInfo(jobs[0].documents[0]).absolutePath());
    EXPECT_TRUE(jobs[0].documents[0].endsWith(QStringLiteral(".txt")));
    // Every file of the outbox is one the outbox named itself.
    for (const QString& name : QDir(FaxOutboxFolder()).entryList(QDir::Files))
        EXPECT_TRUE(name.startsWith(QStringLiteral("FAX"))) << name.toStdString();

    ASSERT_TRUE(SetFaxJobStatus(second.id, kFaxFailed, error));
    FaxJob read;
    ASSERT_TRUE(ReadFaxJob(second.id, read));
    EXPECT_EQ(kFaxFailed, read.status);

    ASSERT_TRUE(DeleteFaxJob(first.id, error));
    EXPECT_FALSE(QFile::exists(first.documents[0]));
    EXPECT_EQ(1u, ListFaxJobs().size());
    EXPECT_FALSE(DeleteFaxJob(first.id, error));
    EXPECT_FALSE(SetFaxJobStatus(QStringLiteral("../x"), kFaxFailed, error));
}

TEST_F(FaxOutboxTest, MissingDocumentQueuesNothing)
{
    FaxJob job = Job(QStringLiteral("2101234567"));
    job.documents.append(m_dir.filePath(QStringLiteral("missing.pdf")));
    QString error;
    EXPECT_FALSE(QueueFaxJob(job, error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.pdf")));
    EXPECT_TRUE(QDir(FaxOutboxFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(FaxOutboxTest, DamagedJobFilesArePassedOverAndKept)
{
    FaxJob job = Job(QStringLiteral("2101234567"));
    QString error;
    ASSERT_TRUE(QueueFaxJob(job, error));
    const struct {
        const char* name;
        QByteArray text;
    } damaged[] = {
        {"FAX20261215120000000-000001-abcd.job", "status=x\n"},
        {"FAX20261215120000000-000002-abcd.job", "document=../../secret\n"},
        {"FAX20261215120000000-000003-abcd.job", "field.number=bad\\q\n"},
        {"notajob.job", "service=WinFax\n"},
    };
    for (const auto& d : damaged) {
        QFile file(QDir(FaxOutboxFolder()).filePath(QString::fromLatin1(d.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(d.text);
    }
    const std::vector<FaxJob> jobs = ListFaxJobs();
    ASSERT_EQ(1u, jobs.size());
    EXPECT_EQ(job.id, jobs[0].id);
    for (const auto& d : damaged)
        EXPECT_TRUE(QFile::exists(QDir(FaxOutboxFolder()).filePath(QString::fromLatin1(d.name))));
}

} // namespace
