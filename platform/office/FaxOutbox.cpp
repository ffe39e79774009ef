#include "platform/office/FaxOutbox.h"

#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <atomic>

namespace tv::office {

namespace {

constexpr qint64 kMaxJobFileBytes = 1024 * 1024;
const QString kJobSuffix = QStringLiteral(".job");

QString Escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

bool Unescape(const QString& text, QString& out)
{
    out.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out += text[i];
            continue;
        }
        if (++i >= text.size())
            return false;
        if (text[i] == u'n')
            out += u'\n';
        else if (text[i] == u'r')
            out += u'\r';
        else if (text[i] == u'\\')
            out += u'\\';
        else
            return false;
    }
    return true;
}

// Ids sort in the order jobs were queued: time, then a counter of this process.
QString NewJobId()
{
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("FAX%1-%2-%3")
        .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz")))
        .arg(counter.fetch_add(1) % 1000000u, 6, 10, QChar(u'0'))
        .arg(QRandomGenerator::global()->generate() & 0xFFFFu, 4, 16, QChar(u'0'));
}

bool IsJobId(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^FAX[0-9]{17}-[0-9]{6}-[0-9a-f]{4}$"));
    return pattern.match(id).hasMatch();
}

// The extension a copy keeps: the document's own when it is letters and digits only.
QString SafeSuffix(const QString& documentPath)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString suffix = QFileInfo(documentPath).suffix();
    return plain.match(suffix).hasMatch() ? QStringLiteral(".") + suffix.toLower() : QString();
}

QString JobPath(const QString& id) { return FaxOutboxFolder() + u'/' + id + kJobSuffix; }

QByteArray JobText(const FaxJob& job)
{
    QString text;
    auto line = [&text](const QString& key, const QString& value) { text += key + u'=' + Escape(value) + u'\n'; };
    line(QStringLiteral("service"), job.service);
    line(QStringLiteral("owner"), job.owner);
    line(QStringLiteral("status"), QString::number(job.status));
    for (auto it = job.fields.cbegin(); it != job.fields.cend(); ++it)
        line(QStringLiteral("field.") + it.key(), it.value());
    for (qsizetype i = 0; i < job.documents.size(); ++i) {
        line(QStringLiteral("document"), QFileInfo(job.documents[i]).fileName());
        line(QStringLiteral("document.name"), job.documentNames.value(i));
    }
    return text.toUtf8();
}

bool ParseJob(const QString& id, const QByteArray& bytes, FaxJob& job)
{
    FaxJob read;
    read.id = id;
    const QString folder = FaxOutboxFolder();
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        QString value;
        if (eq <= 0 || !Unescape(line.mid(eq + 1), value))
            return false;
        const QString key = line.left(eq);
        if (key == u"service") {
            read.service = value;
        } else if (key == u"owner") {
            read.owner = value;
        } else if (key == u"status") {
            bool ok = false;
            read.status = value.toInt(&ok);
            if (!ok)
                return false;
        } else if (key.startsWith(QStringLiteral("field."))) {
            read.fields.insert(key.mid(6), value);
        } else if (key == u"document") {
            // Only copies of this job, in the outbox itself.
            if (!value.startsWith(id + u'-') || value.contains(u'/'))
                return false;
            read.documents.append(folder + u'/' + value);
        } else if (key == u"document.name") {
            read.documentNames.append(value);
        }
    }
    job = std::move(read);
    return true;
}

bool WriteJob(const FaxJob& job, QString& error)
{
    return tv::AtomicWriteFile(JobPath(job.id), JobText(job), &error);
}

} // namespace

QString FaxOutboxFolder()
{
    const QString configured = qEnvironmentVariable("TV_FAX_OUTBOX");
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    return tv::DataRoot() + QStringLiteral("/FaxOutbox");
}

bool QueueFaxJob(FaxJob& job, QString& error)
{
    const QString folder = FaxOutboxFolder();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("the fax outbox %1 cannot be created").arg(folder);
        return false;
    }
    FaxJob queued = job;
    queued.id = NewJobId();
    queued.documents.clear();
    queued.documentNames.clear();
    auto removeCopies = [&queued] {
        for (const QString& copy : queued.documents)
            QFile::remove(copy);
    };
    for (qsizetype i = 0; i < job.documents.size(); ++i) {
        const QString source = job.documents[i];
        const QString copy = folder + u'/' + queued.id + u'-' + QString::number(i + 1) + SafeSuffix(source);
        if (!QFileInfo(source).isFile() || !QFile::copy(source, copy)) {
            removeCopies();
            error = QStringLiteral("the document %1 cannot be copied to the fax outbox").arg(source);
            return false;
        }
        queued.documents.append(copy);
        queued.documentNames.append(job.documentNames.value(i, QFileInfo(source).fileName()));
    }
    if (!WriteJob(queued, error)) {
        removeCopies();
        return false;
    }
    job = std::move(queued);
    return true;
}

bool ReadFaxJob(const QString& id, FaxJob& job)
{
    if (!IsJobId(id))
        return false;
    QFile file(JobPath(id));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxJobFileBytes)
        return false;
    return ParseJob(id, file.readAll(), job);
}

std::vector<FaxJob> ListFaxJobs()
{
    QStringList names = QDir(FaxOutboxFolder()).entryList({QStringLiteral("*") + kJobSuffix}, QDir::Files);
    std::sort(names.begin(), names.end());
    std::vector<FaxJob> jobs;
    for (const QString& name : names) {
        FaxJob job;
        if (ReadFaxJob(name.chopped(kJobSuffix.size()), job))
            jobs.push_back(std::move(job));
    }
    return jobs;
}

bool SetFaxJobStatus(const QString& id, int status, QString& error)
{
    FaxJob job;
    if (!ReadFaxJob(id, job)) {
        error = QStringLiteral("there is no fax job %1").arg(id);
        return false;
    }
    job.status = status;
    return WriteJob(job, error);
}

bool DeleteFaxJob(const QString& id, QString& error)
{
    FaxJob job;
    if (!ReadFaxJob(id, job)) {
        error = QStringLiteral("there is no fax job %1").arg(id);
        return false;
    }
    if (!QFile::remove(JobPath(id))) {
        error = QStringLiteral("the fax job %1 cannot be removed").arg(id);
        return false;
    }
    for (const QString& copy : job.documents)
        QFile::remove(copy);
    return true;
}

} // namespace tv::office
