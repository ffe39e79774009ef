// Set-up shared by the control pages of the gallery: sample resource modules made in code
// (a toolbar with its image strip, menus of sample popups) and a host window that enables its
// commands as a frame's update-UI would.
#pragma once

#include "platform/mfc/Wnd.h"
#include "platform/rc/Resources.h"

#include <QtCore/QByteArray>
#include <QtGui/QImage>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

namespace tv::gallery {

// A BMP file of the image (24 bits, bottom-up), as a resource script's bitmap would be.
QByteArray BmpOf(const QImage& image);

// One item of a sample popup: its text, command id and MF_ flags (MF_SEPARATOR, id 0, for a
// separator).
struct SampleMenuItem {
    const char* text;
    UINT id;
    UINT flags;
};

// A menu whose top-level popups are `captions`, each holding the same `count` items.
tv::rc::MenuTemplate SampleMenu(std::initializer_list<const char*> captions, const SampleMenuItem* items, std::size_t count);

// A library module `name` that holds toolbar `toolbarId` (`buttons`, 0 for a separator) and the
// toolbar's image strip; the caller adds the rest and registers it.
std::shared_ptr<tv::rc::Module> SampleModule(const QString& name, UINT toolbarId, std::vector<UINT> buttons, const QImage& strip);

// A host window whose update-UI enables every command except the ones it is given.
class CommandHost : public CWnd {
public:
    explicit CommandHost(std::initializer_list<UINT> disabled) : m_disabled(disabled) {}
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

private:
    std::set<UINT> m_disabled;
};

} // namespace tv::gallery
