// CObject and CRuntimeClass: kind tests, dynamic creation and the by-name class registry.
#include "platform/mfc/Object.h"

#include <QtCore/QMutex>
#include <QtCore/QString>

#include <cstring>
#include <vector>

namespace {

// Looks classes up by name and tests kinds by following base-class links. Static registrar objects
// fill a shared list, and creation by name goes through FromName to the class's own creator
// function. This mutex guards the list for both adding and searching.
QMutex g_registryMutex;

std::vector<CRuntimeClass*>& registry()
{
    // Built on first use, so a registrar running during static initialisation of another source
    // file still finds a constructed vector.
    static std::vector<CRuntimeClass*> classes;
    return classes;
}

} // namespace

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr, nullptr};
static const tv::RuntimeClassRegistrar tvRegisterClass_CObject(&CObject::classCObject);

namespace tv {
RuntimeClassRegistrar::RuntimeClassRegistrar(CRuntimeClass* cls)
{
    if (!cls)
        return;
    QMutexLocker lock(&g_registryMutex);
    registry().push_back(cls);
}
} // namespace tv

CObject* CRuntimeClass::CreateObject() const
{
    if (!m_pfnCreateObject)
        return nullptr;
    return m_pfnCreateObject();
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    if (!base)
        return FALSE;
    // Starts at this class, so a class counts as derived from itself; addresses are compared, not
    // names.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(const char* className)
{
    if (!className)
        return nullptr;
    QMutexLocker lock(&g_registryMutex);
    // When two classes share a name, the one registered first is returned.
    for (CRuntimeClass* c : registry())
        if (std::strcmp(c->m_lpszClassName, className) == 0)
            return c;
    return nullptr;
}

CRuntimeClass* CRuntimeClass::FromName(const char16_t* className)
{
    if (!className)
        return nullptr;
    return FromName(QString::fromUtf16(className).toUtf8().constData());
}

CObject* CRuntimeClass::CreateObject(const char* className)
{
    const CRuntimeClass* c = FromName(className);
    return c ? c->CreateObject() : nullptr;
}

CObject* CRuntimeClass::CreateObject(const char16_t* className)
{
    const CRuntimeClass* c = FromName(className);
    return c ? c->CreateObject() : nullptr;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const
{
    // The virtual call picks the most derived declared class, even through a CObject pointer.
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

BOOL CObject::IsSerializable() const
{
    return GetRuntimeClass()->m_wSchema != 0xFFFF ? TRUE : FALSE;
}

void CObject::Serialize(CArchive&) {}
