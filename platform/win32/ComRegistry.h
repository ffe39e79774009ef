// The registrations of controls, which Windows keeps under HKEY_CLASSES_ROOT: a ProgID names a
// class id and the module that serves the class.
//
//  1. Registrations are per user, in the INI file "classes.ini" of the user's configuration
//     folder ("<config>/TVSuite/classes.ini"); the environment variable TV_CLASS_REGISTRY names
//     another file (tests).
//  2. A module registers its classes itself (its DllRegisterServer calls RegisterProgId);
//     registering again replaces the entry.
#pragma once

#include "platform/win32/WinTypes.h"

#include <QtCore/QString>

constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
constexpr HRESULT REGDB_E_WRITEREGDB = static_cast<HRESULT>(0x80040151u);

namespace tv {

// The class id registered for the ProgID: S_OK with *classId, CO_E_CLASSSTRING when the ProgID
// is not registered (or empty).
HRESULT ClassIdFromProgId(const QString& progId, QString* classId);
// Records the ProgID with its class id and module; REGDB_E_WRITEREGDB when the registrations
// cannot be written, E_INVALIDARG for an empty ProgID or class id.
HRESULT RegisterProgId(const QString& progId, const QString& classId, const QString& module);
// Removes the ProgID's registration (nothing when it has none).
HRESULT UnregisterProgId(const QString& progId);

} // namespace tv
