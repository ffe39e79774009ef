// The library's entry point and the resource library TVRes (see LibraryEntry.h).
#include "tvframelib/data/LibraryEntry.h"

#include "platform/rc/Resources.h"
#include "platform/win32/FileSystem.h"
#include "tvframelib/core/CoreMessages.h"
#include "tvframelib/data/TVSession.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <dlfcn.h>
#include <mutex>

namespace {

// The library as an extension module of the application: its instance and the module its
// resources are looked up in first.
struct ExtensionModule {
    bool initialized = false;
    HINSTANCE module = nullptr;
    HINSTANCE resources = nullptr;
};

std::mutex g_mutex;
ExtensionModule g_extension;
HINSTANCE g_tvres = nullptr;

bool InitExtensionModule(HINSTANCE instance)
{
    if (!instance)
        return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_extension.initialized = true;
    g_extension.module = instance;
    g_extension.resources = instance;
    return true;
}

void TermExtensionModule()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_extension = ExtensionModule();
}

BOOL CatalogueGeneralMessage(UINT id, CString& text)
{
    const CString prompt = CTVSession::m_GenMsgs.GetMessageStr(id, CString()).strPrompt;
    if (prompt.IsEmpty())
        return FALSE;
    text = prompt;
    return TRUE;
}

QString LibraryFolder()
{
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<const void*>(&TVFrameLibMain), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

QString ProgramFolder()
{
    return QFileInfo(QFile::decodeName("/proc/self/exe")).canonicalPath();
}

// The places where a bare file name is looked for, in order; a path is used as it is.
QStringList Candidates(const QString& fileName)
{
    if (fileName.contains(u'/'))
        return {fileName};
    QStringList out;
    for (const QString& folder : {LibraryFolder(), ProgramFolder()}) {
        if (!folder.isEmpty())
            out << QDir(folder).filePath(fileName);
    }
    out << fileName;   // the system's library path
    return out;
}

HINSTANCE Instance()
{
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<const void*>(&TVFrameLibMain), &info))
        return nullptr;
    return reinterpret_cast<HINSTANCE>(info.dli_fbase);
}

// Runs the entry when the library is loaded and unloaded, as Windows calls DllMain.
struct LibraryLoad {
    LibraryLoad() { TVFrameLibMain(Instance(), DLL_PROCESS_ATTACH, nullptr); }
    ~LibraryLoad() { TVFrameLibMain(Instance(), DLL_PROCESS_DETACH, nullptr); }
};
const LibraryLoad g_load;

} // namespace

namespace tv::data {

HINSTANCE LoadResourceLibrary(const CString& fileName)
{
    if (fileName.IsEmpty())
        return nullptr;
    for (const QString& candidate : Candidates(fileName.qt())) {
        if (candidate.contains(u'/') && !QFileInfo::exists(candidate))
            continue;
        void* handle = ::dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            continue;
        const HINSTANCE resources = tv::rc::FindModule(QStringLiteral(TV_TVRES_MODULE_NAME));
        if (!resources) {
            ::dlclose(handle);
            continue;
        }
        AfxSetResourceHandle(resources);
        std::lock_guard<std::mutex> lock(g_mutex);
        g_extension.resources = resources;
        g_tvres = resources;
        return resources;
    }
    return nullptr;
}

HINSTANCE ResourceLibrary()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_tvres;
}

} // namespace tv::data

BOOL TVFrameLibMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        if (!InitExtensionModule(instance))
            return FALSE;
        tv::core::SetGeneralMessageLookup(&CatalogueGeneralMessage);
        tv::data::LoadResourceLibrary(CString(TV_TVRES_FILE_NAME));
        return TRUE;
    case DLL_PROCESS_DETACH:
        tv::core::SetGeneralMessageLookup(nullptr);
        TermExtensionModule();
        return TRUE;
    default:
        return TRUE;
    }
}
