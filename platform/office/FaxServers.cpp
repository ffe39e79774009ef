#include "platform/office/FaxServers.h"

#include "platform/com/Dispatch.h"
#include "platform/office/FaxOutbox.h"
#include "platform/win32/Path.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QHostInfo>

#include <memory>
#include <mutex>
#include <vector>

namespace tv::office {

namespace {

using tv::com::DispArgs;
using tv::com::DispatchObject;
using tv::com::Give;

long g_winFaxFailing = 0;
int g_zetafaxFailures = 0;

// The native path of a document named by a caller, empty when it names no file.
QString ExistingFile(const QString& path)
{
    const QString native = tv::NativePath(path);
    return !native.isEmpty() && QFileInfo(native).isFile() ? native : QString();
}

// A value as text: numbers in their usual form, an empty or unconvertible value empty.
QString VariantText(const _variant_t& value)
{
    if (value.vt == VT_EMPTY || value.vt == VT_NULL)
        return QString();
    try {
        return _bstr_t(value).qt();
    } catch (const _com_error&) {
        return QString();
    }
}

// ---- WinFax ----

class WinFaxObject : public DispatchObject {
public:
    WinFaxObject() : DispatchObject(kWinFaxProgId)
    {
        auto step = [this](const QString& name, DISPID id, std::function<bool(const DispArgs&)> body) {
            AddMethod(name, [id, body](const DispArgs& a) { return _variant_t(short(id == g_winFaxFailing || !body(a) ? 1 : 0)); }, id);
        };
        auto text = [&step](const QString& name, DISPID id, QString* field) {
            step(name, id, [field](const DispArgs& a) { *field = a.Text(0); return true; });
        };
        auto flag = [&step](const QString& name, DISPID id) { step(name, id, [](const DispArgs& a) { a.Long(0); return true; }); };
        step(QStringLiteral("LeaveRunning"), 37, [](const DispArgs&) { return true; });
        flag(QStringLiteral("SetUseCover"), 22);
        text(QStringLiteral("SetSubject"), 4, &m_subject);
        flag(QStringLiteral("SetPreviewFax"), 28);
        flag(QStringLiteral("SetUseCreditCard"), 17);
        flag(QStringLiteral("SetResolution"), 18);
        text(QStringLiteral("SetTo"), 2, &m_to);
        step(QStringLiteral("SetNumber"), 3, [this](const DispArgs& a) {
            m_number = a.Text(0).trimmed();
            return !m_number.isEmpty();
        });
        text(QStringLiteral("SetAreaCode"), 34, &m_areaCode);
        flag(QStringLiteral("SetHold"), 14);
        step(QStringLiteral("AddRecipient"), 33, [this](const DispArgs&) {
            if (m_number.isEmpty())
                return false;
            m_recipients.push_back({m_to, m_number, m_areaCode});
            return true;
        });
        step(QStringLiteral("ClearAttachments"), 43, [this](const DispArgs&) { m_attachments.clear(); return true; });
        step(QStringLiteral("AddAttachmentFile"), 21, [this](const DispArgs& a) {
            const QString native = ExistingFile(a.Text(0));
            if (native.isEmpty())
                return false;
            m_attachments.append(native);
            return true;
        });
        step(QStringLiteral("Send"), 6, [this](const DispArgs&) { return Send(); });
        step(QStringLiteral("IsReadyToPrint"), 39, [](const DispArgs&) { return false; });  // 1: ready
        step(QStringLiteral("IsEntryIDReady"), 30, [](const DispArgs&) { return false; });  // 1: done
        step(QStringLiteral("Done"), 32, [](const DispArgs&) { return true; });
        step(QStringLiteral("ResetGeneralSettings"), 41, [](const DispArgs&) { return true; });
    }

private:
    struct Recipient {
        QString name, number, areaCode;
    };
    bool Send()
    {
        if (m_recipients.empty() || m_attachments.isEmpty())
            return false;
        for (const Recipient& r : m_recipients) {
            FaxJob job;
            job.service = kWinFaxService;
            job.fields = {{QStringLiteral("recipient"), r.name}, {QStringLiteral("number"), r.number},
                          {QStringLiteral("areaCode"), r.areaCode}, {QStringLiteral("subject"), m_subject}};
            job.documents = m_attachments;
            QString error;
            if (!QueueFaxJob(job, error))
                return false;
        }
        m_recipients.clear();
        return true;
    }
    QString m_subject, m_to, m_number, m_areaCode;
    std::vector<Recipient> m_recipients;
    QStringList m_attachments;
};

// ---- the Windows fax service ----

FaxServiceSettings g_faxService;

// A small object of named text or number values.
class ValuesObject : public DispatchObject {
public:
    ValuesObject(const QString& source, std::shared_ptr<QMap<QString, _variant_t>> values, const QStringList& names)
        : DispatchObject(source), m_values(std::move(values))
    {
        for (const QString& name : names)
            AddProperty(name, [this, name](const DispArgs&) { return m_values->value(name); },
                        [this, name](const DispArgs&, const _variant_t& v) { m_values->insert(name, v); });
    }
    std::shared_ptr<QMap<QString, _variant_t>> m_values;
};

class QueueObject : public DispatchObject {
public:
    QueueObject() : DispatchObject(kFaxServerProgId)
    {
        auto number = [this](const QString& name, long* field) {
            AddProperty(name, [field](const DispArgs&) { return _variant_t(*field); },
                        [this, name, field](const DispArgs&, const _variant_t& v) {
                            const long n = static_cast<long>(_variant_t(v));
                            if (n < 0 || n > 99)
                                Fail(QStringLiteral("The %1 value %2 is out of range").arg(name).arg(n));
                            *field = n;
                        });
        };
        number(QStringLiteral("Retries"), &m_retries);
        number(QStringLiteral("RetryDelay"), &m_retryDelay);
        AddMethod(QStringLiteral("Save"), [this](const DispArgs&) {
            g_faxService.retries = m_retries;
            g_faxService.retryDelay = m_retryDelay;
            ++g_faxService.queueSaves;
            return _variant_t();
        });
    }

private:
    long m_retries = g_faxService.retries;
    long m_retryDelay = g_faxService.retryDelay;
};

class DeviceObject : public DispatchObject {
public:
    DeviceObject() : DispatchObject(kFaxServerProgId)
    {
        AddProperty(QStringLiteral("SendEnabled"), [this](const DispArgs&) { return _variant_t(m_send); },
                    [this](const DispArgs&, const _variant_t& v) { m_send = static_cast<long>(_variant_t(v)) != 0; });
        AddMethod(QStringLiteral("Save"), [this](const DispArgs&) {
            g_faxService.sendEnabled = m_send;
            return _variant_t();
        });
    }

private:
    bool m_send = g_faxService.sendEnabled;
};

// IFaxDevices: one device, number 1.
class DevicesObject : public DispatchObject {
public:
    DevicesObject() : DispatchObject(kFaxServerProgId)
    {
        AddProperty(QStringLiteral("Count"), [](const DispArgs&) { return _variant_t(1L); });
        AddProperty(QStringLiteral("Item"), [](const DispArgs& a) {
            if (a.Long(0) != 1)
                throw _com_error(DISP_E_BADINDEX);
            return Give(new DeviceObject);
        });
    }
};

// IFaxFolders: only the outgoing queue is served.
class FoldersObject : public DispatchObject {
public:
    FoldersObject() : DispatchObject(kFaxServerProgId)
    {
        AddProperty(QStringLiteral("OutgoingQueue"), [](const DispArgs&) { return Give(new QueueObject); });
    }
};

class FaxServerObject : public DispatchObject {
public:
    FaxServerObject() : DispatchObject(kFaxServerProgId)
    {
        AddMethod(QStringLiteral("Connect"), [this](const DispArgs& a) {
            const QString name = a.Text(0, QString()).trimmed();
            if (!name.isEmpty() && name.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) != 0
                && name.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0)
                Fail(QStringLiteral("The fax server %1 cannot be reached").arg(name));
            m_connected = true;
            return _variant_t();
        });
        AddMethod(QStringLiteral("Disconnect"), [this](const DispArgs&) { m_connected = false; return _variant_t(); });
        AddProperty(QStringLiteral("Folders"), [this](const DispArgs&) {
            Connected();
            return Give(new FoldersObject);
        });
        AddMethod(QStringLiteral("GetDevices"), [this](const DispArgs&) {
            Connected();
            return Give(new DevicesObject);
        });
    }
    void Connected() const
    {
        if (!m_connected)
            Fail(QStringLiteral("The fax server is not connected"));
    }

private:
    bool m_connected = false;
};

class FaxDocumentObject : public DispatchObject {
public:
    FaxDocumentObject() : DispatchObject(kFaxDocumentProgId)
    {
        for (const char* name : {"Body", "DocumentName", "Subject", "ScheduleType", "Priority"})
            AddProperty(QString::fromLatin1(name), [this, name](const DispArgs&) { return m_values.value(QString::fromLatin1(name)); },
                        [this, name](const DispArgs&, const _variant_t& v) { m_values.insert(QString::fromLatin1(name), v); });
        AddProperty(QStringLiteral("Sender"), [this](const DispArgs&) {
            return Give(new ValuesObject(kFaxDocumentProgId, m_sender, {"Name", "BillingCode", "Department", "FaxNumber"}));
        });
        AddProperty(QStringLiteral("Recipients"), [this](const DispArgs&) { return Give(new Recipients(m_recipients)); });
        AddMethod(QStringLiteral("ConnectedSubmit"), [this](const DispArgs& a) { return Submit(a); });
    }

private:
    using Values = QMap<QString, _variant_t>;
    using RecipientList = std::vector<std::shared_ptr<Values>>;
    class Recipients : public DispatchObject {
    public:
        explicit Recipients(std::shared_ptr<RecipientList> list) : DispatchObject(kFaxDocumentProgId), m_list(std::move(list))
        {
            AddProperty(QStringLiteral("Count"), [this](const DispArgs&) { return _variant_t(static_cast<long>(m_list->size())); });
            AddMethod(QStringLiteral("Add"), [this](const DispArgs& a) {
                auto values = std::make_shared<Values>();
                values->insert(QStringLiteral("FaxNumber"), _variant_t(a.Text(0)));
                values->insert(QStringLiteral("Name"), _variant_t(a.Text(1, QString())));
                m_list->push_back(values);
                return Give(new ValuesObject(kFaxDocumentProgId, values, {"FaxNumber", "Name"}));
            });
        }
        std::shared_ptr<RecipientList> m_list;
    };

    QString Text(const Values& values, const char* name) const { return VariantText(values.value(QString::fromLatin1(name))); }

    _variant_t Submit(const DispArgs& a)
    {
        auto* server = dynamic_cast<FaxServerObject*>(a.Object(0));
        if (!server)
            throw _com_error(DISP_E_TYPEMISMATCH);
        server->Connected();
        if (!g_faxService.sendEnabled)
            Fail(QStringLiteral("No fax device is enabled for sending"));
        const QString body = ExistingFile(Text(m_values, "Body"));
        if (body.isEmpty())
            Fail(QStringLiteral("The document body %1 cannot be found").arg(Text(m_values, "Body")));
        if (m_recipients->empty())
            Fail(QStringLiteral("The fax has no recipients"));
        for (const auto& r : *m_recipients)
            if (Text(*r, "FaxNumber").trimmed().isEmpty())
                Fail(QStringLiteral("A recipient has no fax number"));
        std::vector<_variant_t> ids;
        for (const auto& r : *m_recipients) {
            FaxJob job;
            job.service = kFaxService;
            job.fields = {{QStringLiteral("recipient"), Text(*r, "Name")},
                          {QStringLiteral("number"), Text(*r, "FaxNumber")},
                          {QStringLiteral("documentName"), Text(m_values, "DocumentName")},
                          {QStringLiteral("subject"), Text(m_values, "Subject")},
                          {QStringLiteral("scheduleType"), Text(m_values, "ScheduleType")},
                          {QStringLiteral("priority"), Text(m_values, "Priority")}};
            for (const char* s : {"Name", "BillingCode", "Department", "FaxNumber"})
                if (m_sender->contains(QString::fromLatin1(s)))
                    job.fields.insert(QStringLiteral("sender") + QString::fromLatin1(s), Text(*m_sender, s));
            job.documents = {body};
            QString error;
            if (!QueueFaxJob(job, error))
                Fail(error);
            ids.push_back(_variant_t(job.id));
        }
        return _variant_t::FromArray(std::move(ids));
    }

    Values m_values;
    std::shared_ptr<Values> m_sender = std::make_shared<Values>();
    std::shared_ptr<RecipientList> m_recipients = std::make_shared<RecipientList>();
};

// ---- Zetafax ----

// A read-only list: Count and Item(i) from 0.
class ListObject : public DispatchObject {
public:
    using Maker = std::function<_variant_t(long)>;
    ListObject(long count, Maker make) : DispatchObject(kZetafaxProgId)
    {
        AddProperty(QStringLiteral("Count"), [count](const DispArgs&) { return _variant_t(count); });
        AddProperty(QStringLiteral("Item"), [count, make](const DispArgs& a) {
            const long i = a.Long(0);
            if (i < 0 || i >= count)
                throw _com_error(DISP_E_BADINDEX);
            return make(i);
        });
    }
};

QString RecipientField(long n, const char* what) { return QStringLiteral("recipient%1.%2").arg(n).arg(QLatin1String(what)); }

class ZfRecipient : public DispatchObject {
public:
    ZfRecipient(const QString& name, const QString& organisation, const QString& fax) : DispatchObject(kZetafaxProgId)
    {
        AddProperty(QStringLiteral("Name"), [name](const DispArgs&) { return _variant_t(name); });
        AddProperty(QStringLiteral("Organisation"), [organisation](const DispArgs&) { return _variant_t(organisation); });
        AddProperty(QStringLiteral("Fax"), [fax](const DispArgs&) { return _variant_t(fax); });
    }
};

class ZfMessage : public DispatchObject {
public:
    explicit ZfMessage(QString id) : DispatchObject(kZetafaxProgId), m_id(std::move(id))
    {
        AddMethod(QStringLiteral("GetMsgInfo"), [this](const DispArgs&) { return Give(new ZfInfo(Job())); });
        AddProperty(QStringLiteral("Recipients"), [this](const DispArgs&) {
            const FaxJob job = Job();
            const long count = job.Field(QStringLiteral("recipients")).toLong();
            return Give(new ListObject(count, [job](long i) {
                return Give(new ZfRecipient(job.Field(RecipientField(i + 1, "name")), job.Field(RecipientField(i + 1, "organisation")),
                                            job.Field(RecipientField(i + 1, "fax"))));
            }));
        });
        AddProperty(QStringLiteral("Files"), [this](const DispArgs&) {
            const QStringList files = Job().documents;
            return Give(new ListObject(files.size(), [files](long i) { return _variant_t(files[i]); }));
        });
        AddMethod(QStringLiteral("Delete"), [this](const DispArgs& a) {
            a.Long(0, 0);
            QString error;
            if (!DeleteFaxJob(m_id, error))
                Fail(error);
            return _variant_t();
        });
    }

private:
    // The message's information: the status and its two texts, read-only.
    class ZfInfo : public DispatchObject {
    public:
        explicit ZfInfo(const FaxJob& job) : DispatchObject(kZetafaxProgId)
        {
            const long status = job.status;
            const QString name = job.Field(QStringLiteral("name"));
            const QString subject = job.Field(QStringLiteral("subject"));
            AddProperty(QStringLiteral("Status"), [status](const DispArgs&) { return _variant_t(status); });
            AddProperty(QStringLiteral("Name"), [name](const DispArgs&) { return _variant_t(name); });
            AddProperty(QStringLiteral("Subject"), [subject](const DispArgs&) { return _variant_t(subject); });
        }
    };
    FaxJob Job() const
    {
        FaxJob job;
        if (!ReadFaxJob(m_id, job))
            Fail(QStringLiteral("The message no longer exists"));
        return job;
    }
    QString m_id;
};

class ZfNewMessage : public DispatchObject {
public:
    explicit ZfNewMessage(QString user) : DispatchObject(kZetafaxProgId), m_user(std::move(user))
    {
        for (const char* name : {"Sender", "Subject", "Priority", "Name"})
            AddProperty(QString::fromLatin1(name), [this, name](const DispArgs&) { return m_values.value(QString::fromLatin1(name)); },
                        [this, name](const DispArgs&, const _variant_t& v) { m_values.insert(QString::fromLatin1(name), v); });
        AddProperty(QStringLiteral("Recipients"), [this](const DispArgs&) { return Give(new Adder(this, true)); });
        AddProperty(QStringLiteral("Files"), [this](const DispArgs&) { return Give(new Adder(this, false)); });
        AddMethod(QStringLiteral("Send"), [this](const DispArgs&) { Send(); return _variant_t(); });
    }

private:
    // The recipient list (AddFaxRecipient) or file list (Add) of the new message.
    class Adder : public DispatchObject {
    public:
        Adder(ZfNewMessage* message, bool recipients) : DispatchObject(kZetafaxProgId), m_message(message)
        {
            m_message->AddRef();
            if (recipients) {
                AddMethod(QStringLiteral("AddFaxRecipient"), [this](const DispArgs& a) {
                    if (a.Text(2).trimmed().isEmpty())
                        Fail(QStringLiteral("The recipient %1 has no fax number").arg(a.Text(0)));
                    m_message->m_recipients.push_back({a.Text(0), a.Text(1), a.Text(2)});
                    return _variant_t();
                });
                AddProperty(QStringLiteral("Count"), [this](const DispArgs&) { return _variant_t(static_cast<long>(m_message->m_recipients.size())); });
            } else {
                AddMethod(QStringLiteral("Add"), [this](const DispArgs& a) {
                    m_message->AddFile(a.Text(0));
                    return _variant_t();
                });
                AddProperty(QStringLiteral("Count"), [this](const DispArgs&) { return _variant_t(static_cast<long>(m_message->m_files.size())); });
            }
        }
        ~Adder() override { m_message->Release(); }
        ZfNewMessage* m_message;
    };

    // Takes a copy of the file at once, as the Zetafax client does: the message keeps what the
    // file held when it was added.
    void AddFile(const QString& path)
    {
        const QString native = ExistingFile(path);
        if (native.isEmpty())
            Fail(QStringLiteral("The file %1 cannot be found").arg(path));
        if (!m_scratch)
            m_scratch = std::make_unique<QTemporaryDir>();
        const QString copy = m_scratch->filePath(QString::number(m_files.size() + 1) + QStringLiteral(".") + QFileInfo(native).suffix());
        if (!m_scratch->isValid() || !QFile::copy(native, copy))
            Fail(QStringLiteral("The file %1 cannot be read").arg(path));
        m_files.append(copy);
        m_fileNames.append(QFileInfo(native).fileName());
    }

    void Send()
    {
        if (m_recipients.empty())
            Fail(QStringLiteral("The message has no recipients"));
        for (const QStringList& r : m_recipients)
            if (r.value(2).trimmed().isEmpty())
                Fail(QStringLiteral("The recipient %1 has no fax number").arg(r.value(0)));
        if (m_files.isEmpty())
            Fail(QStringLiteral("The message has no files"));
        if (g_zetafaxFailures > 0) {
            --g_zetafaxFailures;
            Fail(QStringLiteral("The message could not be submitted to the Zetafax server"));
        }
        FaxJob job;
        job.service = kZetafaxService;
        job.owner = m_user;
        job.fields = {{QStringLiteral("name"), VariantText(m_values.value(QStringLiteral("Name")))},
                      {QStringLiteral("subject"), VariantText(m_values.value(QStringLiteral("Subject")))},
                      {QStringLiteral("sender"), VariantText(m_values.value(QStringLiteral("Sender")))},
                      {QStringLiteral("priority"), VariantText(m_values.value(QStringLiteral("Priority")))},
                      {QStringLiteral("recipients"), QString::number(m_recipients.size())}};
        for (size_t i = 0; i < m_recipients.size(); ++i) {
            const long n = static_cast<long>(i + 1);
            job.fields.insert(RecipientField(n, "name"), m_recipients[i].value(0));
            job.fields.insert(RecipientField(n, "organisation"), m_recipients[i].value(1));
            job.fields.insert(RecipientField(n, "fax"), m_recipients[i].value(2));
        }
        job.documents = m_files;
        job.documentNames = m_fileNames;
        QString error;
        if (!QueueFaxJob(job, error))
            Fail(error);
    }

    QString m_user;
    QMap<QString, _variant_t> m_values;
    std::vector<QStringList> m_recipients;  // name, organisation, fax
    QStringList m_files;      // copies taken when added
    QStringList m_fileNames;  // the names they were added under
    std::unique_ptr<QTemporaryDir> m_scratch;
};

class ZfOutbox : public DispatchObject {
public:
    explicit ZfOutbox(QString user) : DispatchObject(kZetafaxProgId), m_user(std::move(user))
    {
        AddMethod(QStringLiteral("GetMsgList"), [this](const DispArgs&) {
            QStringList ids;
            for (const FaxJob& job : ListFaxJobs())
                if (job.service == kZetafaxService && job.owner.compare(m_user, Qt::CaseInsensitive) == 0)
                    ids.append(job.id);
            return Give(new ListObject(ids.size(), [ids](long i) { return Give(new ZfMessage(ids[i])); }));
        });
    }

private:
    QString m_user;
};

class ZfSession : public DispatchObject {
public:
    explicit ZfSession(QString user) : DispatchObject(kZetafaxProgId), m_user(std::move(user))
    {
        AddProperty(QStringLiteral("UserID"), [this](const DispArgs&) { return _variant_t(m_user); });
        AddMethod(QStringLiteral("CreateNewMsg"), [this](const DispArgs&) { return Give(new ZfNewMessage(m_user)); });
        AddProperty(QStringLiteral("Outbox"), [this](const DispArgs&) { return Give(new ZfOutbox(m_user)); });
    }

private:
    QString m_user;
};

class ZfApi : public DispatchObject {
public:
    ZfApi() : DispatchObject(kZetafaxProgId)
    {
        AddMethod(QStringLiteral("Logon"), [this](const DispArgs& a) {
            const QString user = a.Text(0).trimmed();
            a.Long(1, 0);
            if (user.isEmpty())
                Fail(QStringLiteral("The user cannot log on to Zetafax: no user id"));
            return Give(new ZfSession(user));
        });
    }
};

} // namespace

void RegisterFaxServers()
{
    tv::com::RegisterServer(kWinFaxProgId, [] { return new WinFaxObject; });
    tv::com::RegisterServer(kFaxServerProgId, [] { return new FaxServerObject; });
    tv::com::RegisterServer(kFaxDocumentProgId, [] { return new FaxDocumentObject; });
    tv::com::RegisterServer(kZetafaxProgId, [] { return new ZfApi; });
}

void EnsureFaxServers()
{
    static std::once_flag once;
    std::call_once(once, RegisterFaxServers);
}

FaxServiceSettings& FaxServiceState() { return g_faxService; }
void SetWinFaxFailingMethod(long dispid) { g_winFaxFailing = dispid; }
void SetZetafaxSendFailures(int attempts) { g_zetafaxFailures = attempts; }

} // namespace tv::office
