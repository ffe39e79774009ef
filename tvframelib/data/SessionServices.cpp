// The start-up services and the built-in account's password setting (see SessionServices.h).
#include "tvframelib/data/SessionServices.h"

#include "platform/ado/ConnectionString.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/data/SessionIds.h"

#include <QtCore/QMutex>
#include <optional>

namespace tv::session {

namespace {
QMutex g_passwordMutex;
std::optional<CString> g_password;
} // namespace

StartupServices& Services()
{
    static StartupServices services;
    return services;
}

void SetStartupServices(StartupServices services)
{
    Services() = std::move(services);
}

CString BuiltInAccountPassword()
{
    QMutexLocker lock(&g_passwordMutex);
    if (g_password)
        return *g_password;
    return CString(qEnvironmentVariable("TV_TARVO_PASSWORD"));
}

void SetBuiltInAccountPassword(const CString& password)
{
    QMutexLocker lock(&g_passwordMutex);
    g_password = password;
}

CString WithBuiltInAccountPassword(const CString& connectionString)
{
    CGenData data;
    if (data.GetUserID(connectionString).CompareNoCase(CString(TV_BUILTIN_ACCOUNT)) != 0)
        return connectionString;
    return connectionString + CString(";Password=") + CString(tv::ado::ConnectionString::Quoted(BuiltInAccountPassword().qt()));
}

} // namespace tv::session
