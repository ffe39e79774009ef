// The fax outbox of the user: where our stand-ins of the fax back-ends (WinFax, the Windows fax
// service, Zetafax) queue the faxes they are asked to send. Each job is a job file naming the
// recipient, the number and the other texts of the fax, with copies of the documents beside it.
//
//  1. The folder is the environment variable TV_FAX_OUTBOX when it is set, else "FaxOutbox"
//     under the data root; it is created when first needed.
//  2. Every name in the folder is made here: a job is "<id>.job", its documents "<id>-<n>.<ext>"
//     with an extension of letters and digits only. Recipient names, numbers, users and file
//     names are data inside the job file and never take part in a path.
//  3. A job file is UTF-8 "key=value" lines (backslash, CR and LF escaped), written whole into
//     a temporary file and renamed into place, so a job is either fully queued or absent; the
//     document copies are made before the job file and removed again when queueing fails.
//  4. A job file that cannot be read (damaged, hostile) is passed over by ListFaxJobs and left
//     in place for the user to see; nothing in the folder is lost by listing it.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace tv::office {

// Status numbers of a job: queued, sent, and failed (the number Zetafax gives a failed message).
constexpr int kFaxQueued = 0;
constexpr int kFaxSent = 1;
constexpr int kFaxFailed = 31;

struct FaxJob {
    QString id;                   // set by QueueFaxJob
    QString service;              // the back-end that queued it ("WinFax", "FaxService", "Zetafax")
    QString owner;                // the user the job belongs to (Zetafax), may be empty
    int status = kFaxQueued;
    QMap<QString, QString> fields; // recipient, number, subject and the like
    QStringList documents;        // QueueFaxJob: native paths to copy; listed: native paths of the copies
    QStringList documentNames;    // the original names of the documents, as given
    QString Field(const QString& key) const { return fields.value(key); }
};

// The outbox folder (invariant 1), native, without creating it.
QString FaxOutboxFolder();

// Queues `job`: copies its documents into the outbox and writes its job file; sets job.id and
// job.documents to the copies. False with `error` naming the file and the cause when a
// document is missing or unreadable or the outbox cannot be written; nothing is left queued.
bool QueueFaxJob(FaxJob& job, QString& error);
// The jobs of the outbox in the order they were queued (damaged job files passed over).
std::vector<FaxJob> ListFaxJobs();
// Reads one job; false when there is no such job or its file is damaged.
bool ReadFaxJob(const QString& id, FaxJob& job);
// Sets a job's status (the test seam and the back-ends' own bookkeeping); false when there is
// no such job or it cannot be rewritten.
bool SetFaxJobStatus(const QString& id, int status, QString& error);
// Removes a job and its document copies; false when there is no such job.
bool DeleteFaxJob(const QString& id, QString& error);

} // namespace tv::office
