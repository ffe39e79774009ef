#include "tools/gallery/Gallery.h"

#include "platform/mfc/Dialog.h"
#include "platform/mfc/Wnd.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <map>
#include <string>
#include <vector>

namespace tv::gallery {
namespace {

struct Registry {
    std::map<std::string, PageFn> pages;
    std::vector<std::string> duplicates;
};

Registry& Pages()
{
    static Registry registry;
    return registry;
}

} // namespace

bool Register(const char* name, PageFn fn)
{
    auto& registry = Pages();
    if (!registry.pages.emplace(name, std::move(fn)).second) {
        registry.duplicates.emplace_back(name);
        return false;
    }
    return true;
}

bool Render(CWnd* wnd, const QString& pngPath)
{
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    if (!widget)
        return false;
    widget->ensurePolished();
    QApplication::processEvents();
    QDir().mkpath(QFileInfo(pngPath).absolutePath());
    const QPixmap pixmap = widget->grab();
    return !pixmap.isNull() && pixmap.save(pngPath, "PNG");
}

bool ShowPageWindow(CWnd& window, const char16_t* title, int width, int height, QString* error)
{
    if (window.CreateEx(0, u"", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr))
        return true;
    *error = QStringLiteral("the window \"") + QString::fromUtf16(title) + QStringLiteral("\" cannot be created");
    return false;
}

bool RenderTemplate(unsigned templateId, const QString& pngPath, QString* error)
{
    CDialog dlg(templateId);
    if (!dlg.Create(templateId)) {
        if (error)
            *error = QStringLiteral("dialog template %1 cannot be created").arg(templateId);
        return false;
    }
    dlg.ShowWindow(SW_SHOW);
    const bool ok = Render(&dlg, pngPath);
    if (!ok && error)
        *error = QStringLiteral("%1 cannot be written").arg(pngPath);
    dlg.DestroyWindow();
    return ok;
}

int RunAll(const QString& folder, const QString& filter)
{
    auto& registry = Pages();
    int failed = 0;
    for (const auto& name : registry.duplicates) {
        std::printf("FAIL %s: a second page of this name\n", name.c_str());
        ++failed;
    }
    for (const auto& [name, fn] : registry.pages) {
        const QString page = QString::fromStdString(name);
        if (!filter.isEmpty() && !page.contains(filter))
            continue;
        const QString path = QDir(folder).filePath(page + QStringLiteral(".png"));
        QString error;
        if (fn(path, &error) && QFileInfo(path).size() > 0) {
            std::printf("ok   %s\n", qPrintable(path));
            continue;
        }
        std::printf("FAIL %s: %s\n", name.c_str(), qPrintable(error.isEmpty() ? QStringLiteral("no picture") : error));
        ++failed;
    }
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}

} // namespace tv::gallery
