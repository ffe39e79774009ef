// COLEDBDataLink: the connection dialog. It edits the keys the ADO layer reads (Backend,
// Data Source, Initial Catalog, User ID, Password) and keeps every other key of the string.
#include "tvframelib/data/ADODatabase.h"

#include <QtCore/QMutex>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>

namespace {
QMutex g_mutex;
COLEDBDataLink::Responder g_responder = nullptr;

COLEDBDataLink::Fields FieldsOf(const QString& text)
{
    const tv::ado::ConnectionString cs(text);
    COLEDBDataLink::Fields f;
    f.backend = cs.Backend() == tv::ado::BackendKind::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    f.dataSource = cs.DataSource();
    f.catalog = cs.Catalog();
    f.user = cs.User();
    f.password = cs.Password();
    return f;
}

QString TextOf(const QString& original, const COLEDBDataLink::Fields& f)
{
    tv::ado::ConnectionString cs(original);
    if (!cs.Has(QStringLiteral("Provider")))
        cs.Set(QStringLiteral("Provider"), QStringLiteral("SQLOLEDB"));
    const auto put = [&cs](const char* key, const char* alias, const QString& value) {
        const QString k = cs.Has(QString::fromLatin1(alias)) ? QString::fromLatin1(alias) : QString::fromLatin1(key);
        if (value.isEmpty() && !cs.Has(k))
            return;
        cs.Set(k, value);
    };
    cs.Set(QStringLiteral("Backend"), f.backend);
    put("Data Source", "Server", f.dataSource);
    put("Initial Catalog", "Database", f.catalog);
    put("User ID", "UID", f.user);
    put("Password", "PWD", f.password);
    return cs.Text();
}
}

void COLEDBDataLink::SetResponder(Responder responder)
{
    QMutexLocker lock(&g_mutex);
    g_responder = responder;
}

bool COLEDBDataLink::Run(Fields& fields)
{
    Responder responder;
    {
        QMutexLocker lock(&g_mutex);
        responder = g_responder;
    }
    if (responder)
        return responder(fields);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Data Link Properties"));
    auto* form = new QFormLayout(&dialog);
    auto* backend = new QComboBox(&dialog);
    backend->addItems({QStringLiteral("SQLite"), QStringLiteral("PostgreSQL")});
    backend->setCurrentText(fields.backend);
    auto* source = new QLineEdit(fields.dataSource, &dialog);
    auto* catalog = new QLineEdit(fields.catalog, &dialog);
    auto* user = new QLineEdit(fields.user, &dialog);
    auto* password = new QLineEdit(fields.password, &dialog);
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Back-end:"), backend);
    form->addRow(QStringLiteral("Server or data folder:"), source);
    form->addRow(QStringLiteral("Database:"), catalog);
    form->addRow(QStringLiteral("User name:"), user);
    form->addRow(QStringLiteral("Password:"), password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    fields.backend = backend->currentText();
    fields.dataSource = source->text().trimmed();
    fields.catalog = catalog->text().trimmed();
    fields.user = user->text().trimmed();
    fields.password = password->text();
    return true;
}

CString COLEDBDataLink::New(HWND)
{
    Fields fields = FieldsOf(QString());
    if (!Run(fields)) {
        // the dialog gave no connection: the invalid-pointer error, whose interface code is 0
        const _com_error e(E_POINTER);
        throw COLEDBException(static_cast<long>(e.WCode()), CString(e.Description().qt()));
    }
    return CString(TextOf(QString(), fields));
}

BOOL COLEDBDataLink::Edit(CString& connection, HWND)
{
    Fields fields = FieldsOf(connection.qt());
    if (!Run(fields))
        return FALSE;
    connection = CString(TextOf(connection.qt(), fields));
    return TRUE;
}
