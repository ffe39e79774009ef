// The registrations of controls (see ComRegistry.h).
#include "platform/win32/ComRegistry.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

namespace tv {

namespace {

QString RegistryFile()
{
    const QString overridden = qEnvironmentVariable("TV_CLASS_REGISTRY");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/TVSuite/classes.ini");
}

// A ProgID as a settings group: case as Windows ignores it, no separators of the settings file.
QString Group(const QString& progId)
{
    QString g = progId.trimmed().toUpper();
    g.replace(u'/', u'_').replace(u'\\', u'_');
    return g;
}

} // namespace

HRESULT ClassIdFromProgId(const QString& progId, QString* classId)
{
    if (progId.trimmed().isEmpty())
        return CO_E_CLASSSTRING;
    QSettings registry(RegistryFile(), QSettings::IniFormat);
    const QString id = registry.value(Group(progId) + QStringLiteral("/CLSID")).toString();
    if (id.isEmpty())
        return CO_E_CLASSSTRING;
    if (classId)
        *classId = id;
    return S_OK;
}

HRESULT RegisterProgId(const QString& progId, const QString& classId, const QString& module)
{
    if (progId.trimmed().isEmpty() || classId.trimmed().isEmpty())
        return E_INVALIDARG;
    const QString file = RegistryFile();
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return REGDB_E_WRITEREGDB;
    QSettings registry(file, QSettings::IniFormat);
    registry.beginGroup(Group(progId));
    registry.setValue(QStringLiteral("CLSID"), classId.trimmed());
    registry.setValue(QStringLiteral("Module"), module);
    registry.endGroup();
    registry.sync();
    return registry.status() == QSettings::NoError ? S_OK : REGDB_E_WRITEREGDB;
}

HRESULT UnregisterProgId(const QString& progId)
{
    QSettings registry(RegistryFile(), QSettings::IniFormat);
    registry.remove(Group(progId));
    registry.sync();
    return registry.status() == QSettings::NoError ? S_OK : REGDB_E_WRITEREGDB;
}

} // namespace tv
