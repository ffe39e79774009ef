// The entry point of the shared library TVFrameLib and the loading of the resource library
// TVRes.
//
//  1. When the library is loaded (process attach) it initialises itself as an extension module
//     of the application, connects the data facade's and the core's message lookups to the
//     session's catalogue, and loads "libTVRes.so" (the Windows program's "TVRes.dll"): found
//     beside the library, then in the program's folder, then on the system's library path.
//     When it loads, its resources are looked up first; when it is missing nothing is
//     reported and the library and the program use their own resources.
//  2. When the library is unloaded (process detach) the extension module ends.
#pragma once

#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

// The file name of the resource library.
#define TV_TVRES_FILE_NAME "libTVRes.so"
// The module name its resources register under.
#define TV_TVRES_MODULE_NAME "TVRes"

// The library's entry, called with the library's instance, the reason and the reserved
// pointer. FALSE only when the extension module cannot be initialised on process attach
// (the library then refuses to load); TRUE otherwise.
BOOL TVFrameLibMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace tv::data {

// Loads the resource library `fileName` (a bare name is searched beside TVFrameLib, in the
// program's folder, then on the library path) and makes its resources the current resource
// handle. Its resource module, or null (nothing changed) when it cannot be loaded or holds no
// resource module named TVRes.
HINSTANCE LoadResourceLibrary(const CString& fileName);
// The resource module TVRes, null when it was not loaded.
HINSTANCE ResourceLibrary();

} // namespace tv::data
