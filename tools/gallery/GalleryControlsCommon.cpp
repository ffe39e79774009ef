// Set-up shared by the control pages of the gallery (see GalleryControlsCommon.h).
#include "tools/gallery/GalleryControlsCommon.h"

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Menu.h"

#include <QtCore/QBuffer>

namespace tv::gallery {

QByteArray BmpOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes;
}

tv::rc::MenuTemplate SampleMenu(std::initializer_list<const char*> captions, const SampleMenuItem* items, std::size_t count)
{
    tv::rc::MenuTemplate menu;
    for (const char* caption : captions) {
        tv::rc::MenuItemTemplate popup;
        popup.text = QString::fromUtf8(caption);
        popup.flags = MF_POPUP;
        for (std::size_t i = 0; i < count; ++i) {
            tv::rc::MenuItemTemplate item;
            item.text = QString::fromUtf8(items[i].text);
            item.id = items[i].id;
            item.flags = items[i].flags;
            popup.children.push_back(item);
        }
        menu.items.push_back(popup);
    }
    return menu;
}

std::shared_ptr<tv::rc::Module> SampleModule(const QString& name, UINT toolbarId, std::vector<UINT> buttons, const QImage& strip)
{
    auto module = std::make_shared<tv::rc::Module>();
    module->name = name;
    module->kind = static_cast<int>(tv::rc::ModuleKind::Library);
    tv::rc::ToolbarTemplate bar;
    bar.buttons = std::move(buttons);
    module->toolbars[tv::rc::Key(toolbarId)] = bar;
    module->bitmaps[tv::rc::Key(toolbarId)] = BmpOf(strip);
    return module;
}

BOOL CommandHost::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    if (code != static_cast<int>(CN_UPDATE_COMMAND_UI))
        return CWnd::OnCmdMsg(id, code, extra, info);
    if (info)
        return TRUE;
    static_cast<CCmdUI*>(extra)->Enable(m_disabled.count(id) == 0);
    return TRUE;
}

} // namespace tv::gallery
