// The resource runtime: module registry, search order, lookups, serialisation and the source
// generator of tools/rc (see Resources.h).
#include "platform/rc/Resources.h"


#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QHash>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <mutex>

namespace tv::rc {
namespace {

constexpr quint32 kMagic = 0x54565243;   // "TVRC"
constexpr quint32 kVersion = 2;

struct Entry {
    std::shared_ptr<Module> module;
    HINSTANCE handle = nullptr;
    QByteArray lazy;        // serialised form not yet decoded
    QString name;
    int kind = 0;
};

struct Registry {
    std::mutex mutex;
    std::vector<std::unique_ptr<Entry>> entries;
    HINSTANCE resourceHandle = nullptr;
    quintptr nextHandle = 0x400000;
};

Registry& registry()
{
    static auto* r = new Registry;
    return *r;
}

const Module* moduleOf(Entry& e)
{
    if (!e.module && !e.lazy.isEmpty()) {
        e.module = Deserialize(e.lazy);
        e.lazy.clear();
        if (!e.module) {
            e.module = std::make_shared<Module>();
            qWarning("resource module %s cannot be read", qPrintable(e.name));
        }
        e.module->name = e.name;
        e.module->kind = e.kind;
    }
    return e.module.get();
}

// The modules in search order.
std::vector<const Module*> searchOrder()
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    std::vector<const Module*> out;
    Entry* first = nullptr;
    for (auto& e : registry().entries) {
        if (e->handle == registry().resourceHandle)
            first = e.get();
    }
    if (first)
        out.push_back(moduleOf(*first));
    for (int kind = 0; kind <= 2; ++kind) {
        for (auto& e : registry().entries) {
            if (e->kind == kind && e.get() != first)
                out.push_back(moduleOf(*e));
        }
    }
    return out;
}

template <class Map>
auto findIn(const QString& key, Map Module::*member, HINSTANCE* from = nullptr) -> const typename Map::mapped_type*
{
    for (const Module* m : searchOrder()) {
        auto it = (m->*member).find(key);
        if (it != (m->*member).end()) {
            if (from)
                *from = FindModule(m->name);
            return &it->second;
        }
    }
    return nullptr;
}

// ---- serialisation ----------------------------------------------------------------------------
QDataStream& operator<<(QDataStream& s, const ControlTemplate& c)
{
    return s << c.className << c.text << qint32(c.id) << qint32(c.x) << qint32(c.y) << qint32(c.cx) << qint32(c.cy)
             << quint32(c.style) << quint32(c.exStyle);
}

QDataStream& operator>>(QDataStream& s, ControlTemplate& c)
{
    qint32 id, x, y, cx, cy;
    quint32 style, ex;
    s >> c.className >> c.text >> id >> x >> y >> cx >> cy >> style >> ex;
    c.id = id; c.x = x; c.y = y; c.cx = cx; c.cy = cy; c.style = style; c.exStyle = ex;
    return s;
}

QDataStream& operator<<(QDataStream& s, const MenuItemTemplate& m)
{
    s << m.text << quint32(m.id) << quint32(m.flags) << quint32(m.children.size());
    for (const auto& c : m.children)
        s << c;
    return s;
}

QDataStream& operator>>(QDataStream& s, MenuItemTemplate& m)
{
    quint32 id, flags, n;
    s >> m.text >> id >> flags >> n;
    m.id = id;
    m.flags = flags;
    if (n > 100000) {
        s.setStatus(QDataStream::ReadCorruptData);
        return s;
    }
    m.children.resize(n);
    for (auto& c : m.children)
        s >> c;
    return s;
}

} // namespace

QString Key(UINT id)
{
    return QString::number(id);
}

QString KeyOf(LPCTSTR nameOrId)
{
    if (IS_INTRESOURCE(nameOrId))
        return Key(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(nameOrId)));
    QString s = QString::fromUtf16(nameOrId);
    if (s.startsWith(QLatin1Char('#')))
        return Key(s.mid(1).toUInt());
    return s.toUpper();
}

QByteArray Serialize(const Module& m)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    s << kMagic << kVersion << quint32(m.strings.size());
    for (const auto& [id, text] : m.strings)
        s << quint32(id) << text;
    s << quint32(m.dialogs.size());
    for (const auto& [key, d] : m.dialogs) {
        s << key << qint32(d.x) << qint32(d.y) << qint32(d.cx) << qint32(d.cy) << quint32(d.style) << quint32(d.exStyle)
          << d.caption << d.fontFace << qint32(d.fontSize) << qint32(d.fontWeight) << d.fontItalic << d.menu << d.className
          << d.extended << quint32(d.controls.size());
        for (const auto& c : d.controls)
            s << c;
    }
    s << quint32(m.menus.size());
    for (const auto& [key, menu] : m.menus) {
        s << key << quint32(menu.items.size());
        for (const auto& i : menu.items)
            s << i;
    }
    s << quint32(m.accelerators.size());
    for (const auto& [key, table] : m.accelerators) {
        s << key << quint32(table.size());
        for (const auto& e : table)
            s << quint8(e.flags) << quint16(e.key) << quint16(e.command);
    }
    s << quint32(m.toolbars.size());
    for (const auto& [key, tb] : m.toolbars) {
        s << key << qint32(tb.cx) << qint32(tb.cy) << quint32(tb.buttons.size());
        for (UINT b : tb.buttons)
            s << quint32(b);
    }
    s << quint32(m.icons.size());
    for (const auto& [key, data] : m.icons)
        s << key << data;
    s << quint32(m.bitmaps.size());
    for (const auto& [key, data] : m.bitmaps)
        s << key << data;
    s << quint32(m.customs.size());
    for (const auto& [key, data] : m.customs)
        s << key << data;
    return out;
}

std::shared_ptr<Module> Deserialize(const QByteArray& data)
{
    QDataStream s(data);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0, n = 0;
    s >> magic >> version;
    if (magic != kMagic || version != kVersion)
        return nullptr;
    auto m = std::make_shared<Module>();
    auto count = [&s](quint32& c) {
        s >> c;
        return s.status() == QDataStream::Ok && c < 1000000;
    };
    if (!count(n))
        return nullptr;
    for (quint32 i = 0; i < n; ++i) {
        quint32 id;
        QString text;
        s >> id >> text;
        m->strings[id] = text;
    }
    if (!count(n))
        return nullptr;
    for (quint32 i = 0; i < n; ++i) {
        DialogTemplate d;
        qint32 x, y, cx, cy, size, weight;
        quint32 style, ex, controls;
        s >> d.key >> x >> y >> cx >> cy >> style >> ex >> d.caption >> d.fontFace >> size >> weight >> d.fontItalic >> d.menu >>
            d.className >> d.extended;
        if (!count(controls))
            return nullptr;
        d.x = x; d.y = y; d.cx = cx; d.cy = cy; d.style = style; d.exStyle = ex; d.fontSize = size; d.fontWeight = weight;
        d.controls.resize(controls);
        for (auto& c : d.controls)
            s >> c;
        m->dialogs[d.key] = d;
    }
    if (!count(n))
        return nullptr;
    for (quint32 i = 0; i < n; ++i) {
        MenuTemplate menu;
        quint32 items;
        s >> menu.key;
        if (!count(items))
            return nullptr;
        menu.items.resize(items);
        for (auto& it : menu.items)
            s >> it;
        m->menus[menu.key] = menu;
    }
    if (!count(n))
        return nullptr;
    for (quint32 i = 0; i < n; ++i) {
        QString key;
        quint32 entries;
        s >> key;
        if (!count(entries))
            return nullptr;
        std::vector<AccelEntry> table(entries);
        for (auto& e : table) {
            quint8 f;
            quint16 k, c;
            s >> f >> k >> c;
            e = AccelEntry{f, k, c};
        }
        m->accelerators[key] = table;
    }
    if (!count(n))
        return nullptr;
    for (quint32 i = 0; i < n; ++i) {
        ToolbarTemplate tb;
        qint32 cx, cy;
        quint32 buttons;
        s >> tb.key >> cx >> cy;
        if (!count(buttons))
            return nullptr;
        tb.cx = cx;
        tb.cy = cy;
        for (quint32 b = 0; b < buttons; ++b) {
            quint32 id;
            s >> id;
            tb.buttons.push_back(id);
        }
        m->toolbars[tb.key] = tb;
    }
    for (auto* images : {&m->icons, &m->bitmaps, &m->customs}) {
        if (!count(n))
            return nullptr;
        for (quint32 i = 0; i < n; ++i) {
            QString key;
            QByteArray bytes;
            s >> key >> bytes;
            (*images)[key] = bytes;
        }
    }
    if (s.status() != QDataStream::Ok)
        return nullptr;
    return m;
}

HINSTANCE RegisterModule(std::shared_ptr<Module> module)
{
    if (!module)
        return nullptr;
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto e = std::make_unique<Entry>();
    e->name = module->name;
    e->kind = module->kind;
    e->module = std::move(module);
    e->handle = reinterpret_cast<HINSTANCE>(registry().nextHandle);
    registry().nextHandle += 0x10000;
    HINSTANCE h = e->handle;
    registry().entries.push_back(std::move(e));
    return h;
}

HINSTANCE RegisterModule(const char* name, ModuleKind kind, const unsigned char* data, size_t size)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto e = std::make_unique<Entry>();
    e->name = QString::fromUtf8(name);
    e->kind = static_cast<int>(kind);
    e->lazy = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    e->handle = reinterpret_cast<HINSTANCE>(registry().nextHandle);
    registry().nextHandle += 0x10000;
    HINSTANCE h = e->handle;
    registry().entries.push_back(std::move(e));
    return h;
}

const Module* ModuleOf(HINSTANCE handle)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    for (auto& e : registry().entries) {
        if (e->handle == handle)
            return moduleOf(*e);
    }
    return nullptr;
}

HINSTANCE FindModule(const QString& name)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    for (auto& e : registry().entries) {
        if (e->name == name)
            return e->handle;
    }
    return nullptr;
}

HINSTANCE ProgramModule()
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    for (auto& e : registry().entries) {
        if (e->kind == static_cast<int>(ModuleKind::Program))
            return e->handle;
    }
    return nullptr;
}

const DialogTemplate* FindDialog(const QString& key, HINSTANCE* from)
{
    return findIn(key, &Module::dialogs, from);
}

bool FindString(UINT id, QString& out)
{
    for (const Module* m : searchOrder()) {
        auto it = m->strings.find(id);
        if (it != m->strings.end()) {
            out = it->second;
            return true;
        }
    }
    return false;
}

const MenuTemplate* FindMenu(const QString& key)
{
    return findIn(key, &Module::menus);
}

const std::vector<AccelEntry>* FindAccelerators(const QString& key)
{
    return findIn(key, &Module::accelerators);
}

const ToolbarTemplate* FindToolbar(const QString& key)
{
    return findIn(key, &Module::toolbars);
}

QByteArray FindIconData(const QString& key)
{
    const QByteArray* d = findIn(key, &Module::icons);
    return d ? *d : QByteArray();
}

QByteArray FindBitmapData(const QString& key)
{
    const QByteArray* d = findIn(key, &Module::bitmaps);
    return d ? *d : QByteArray();
}

QString CustomKey(const QString& typeKey, const QString& nameKey)
{
    return typeKey + QLatin1Char('/') + nameKey;
}

QByteArray FindCustomData(const QString& typeKey, const QString& nameKey)
{
    const QByteArray* d = findIn(CustomKey(typeKey, nameKey), &Module::customs);
    return d ? *d : QByteArray();
}

QPixmap LoadBitmapPixmap(UINT id)
{
    const QByteArray data = FindBitmapData(Key(id));
    if (data.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QPixmap();
    QPixmap p;
    p.loadFromData(data);
    return p;
}

QIcon LoadIconResource(const QString& key)
{
    const QByteArray data = FindIconData(key);
    if (data.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QIcon();
    QIcon icon;
    // An .ico file holds several sizes; each becomes one of the icon's pixmaps.
    QBuffer buffer;
    buffer.setData(data);
    const QImage image = QImage::fromData(data);
    QPixmap p;
    if (p.loadFromData(data))
        icon.addPixmap(p);
    if (icon.isNull() && !image.isNull())
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

QByteArray GenerateSource(const Module& module, const QString& name, ModuleKind kind)
{
    const QByteArray data = Serialize(module);
    QByteArray out;
    out += "// Generated by tvrc from the resource script of \"" + name.toUtf8() + "\". Do not edit.\n";
    out += "#include \"platform/rc/Resources.h\"\n\nnamespace {\n\nconst unsigned char kData[] = {";
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (i % 24 == 0)
            out += "\n   ";
        out += ' ';
        out += QByteArray::number(static_cast<unsigned char>(data[i]));
        out += ',';
    }
    out += "\n};\n\n";
    const char* kindName = kind == ModuleKind::Program ? "Program" : kind == ModuleKind::Library ? "Library" : "TVRes";
    out += "const HINSTANCE kModule = tv::rc::RegisterModule(\"" + name.toUtf8() + "\", tv::rc::ModuleKind::" + kindName +
           ", kData, sizeof(kData));\n\n} // namespace\n";
    return out;
}

} // namespace tv::rc

using namespace tv::rc;

HINSTANCE AfxGetResourceHandle()
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    if (registry().resourceHandle)
        return registry().resourceHandle;
    for (auto& e : registry().entries) {
        if (e->kind == static_cast<int>(ModuleKind::Program))
            return e->handle;
    }
    return nullptr;
}

void AfxSetResourceHandle(HINSTANCE handle)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().resourceHandle = handle;
}

HINSTANCE AfxFindResourceHandle(LPCTSTR, LPCTSTR)
{
    return AfxGetResourceHandle();
}

int LoadString(HINSTANCE module, UINT id, LPTSTR buffer, int maxCount)
{
    QString text;
    bool found = false;
    if (module) {
        const Module* m = ModuleOf(module);
        if (m) {
            auto it = m->strings.find(id);
            found = it != m->strings.end();
            if (found)
                text = it->second;
        }
    } else {
        found = FindString(id, text);
    }
    if (!buffer || maxCount <= 0)
        return found ? static_cast<int>(text.size()) : 0;
    const int n = found ? std::min<int>(maxCount - 1, static_cast<int>(text.size())) : 0;
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, buffer);
    buffer[n] = 0;
    return n;
}

const std::vector<tv::rc::AccelEntry>* tv::rc::AcceleratorsOf(HACCEL table)
{
    if (!table)
        return nullptr;
    // Only tables handed out by LoadAccelerators are used.
    const auto* entries = reinterpret_cast<const std::vector<AccelEntry>*>(table);
    std::lock_guard<std::mutex> lock(registry().mutex);
    for (auto& e : registry().entries) {
        for (const auto& [k, t] : moduleOf(*e)->accelerators) {
            if (&t == entries)
                return entries;
        }
    }
    return nullptr;
}

HACCEL LoadAccelerators(HINSTANCE, LPCTSTR name)
{
    if (!name)
        return nullptr;
    const auto* table = FindAccelerators(KeyOf(name));
    return table ? reinterpret_cast<HACCEL>(const_cast<std::vector<AccelEntry>*>(table)) : nullptr;
}

