// The gallery: every dialog template and window of the library and of the order client drawn
// with Greek texts into PNG files, so that anyone can look at what users see without a desktop.
//
// Each subsystem adds its windows in a file of its own here (GalleryControls.cpp,
// GalleryOrderDialer.cpp, ...) with TV_GALLERY_PAGE; nothing else needs to change.
//
//   tvgallery <folder> [name-filter]    writes <folder>/<page>.png for every page (whose name
//                                       contains the filter), prints one line per page and
//                                       exits 1 when any page failed.
#pragma once

#include <QtCore/QString>
#include <functional>

class CWnd;
class CGLListCtrl;

namespace tv::gallery {

// A page builds its window (created, filled with sample data, shown), writes it with Render
// and destroys it. Returns false with a reason in `error` when the window cannot be made.
using PageFn = std::function<bool(const QString& pngPath, QString* error)>;

// Adds a page; names are file names without ".png" and must be unique (a second page of one
// name is refused and reported when the gallery runs).
bool Register(const char* name, PageFn fn);

// Renders the window and its children into a PNG file; false when the window is null or the
// file cannot be written.
bool Render(CWnd* wnd, const QString& pngPath);

// Creates `window` as a shown top-level window of `title` and the given size, the host of a
// page's controls. False with a reason in `error` when it cannot be made.
bool ShowPageWindow(CWnd& window, const char16_t* title, int width, int height, QString* error);

// Creates `list` as a report list filling `parent`'s client area inside an 8-pixel margin, with
// labels that can be edited and check boxes where asked, set up for single selection.
void ShowListIn(CGLListCtrl& list, CWnd& parent, bool editable, bool checkBoxes);

// Creates the dialog of `templateId` modeless as a child-less top-level window, shows it,
// renders it and destroys it: the page of a template that needs no sample data.
bool RenderTemplate(unsigned templateId, const QString& pngPath, QString* error);

} // namespace tv::gallery

#define TV_GALLERY_CONCAT2(a, b) a##b
#define TV_GALLERY_CONCAT(a, b) TV_GALLERY_CONCAT2(a, b)
// TV_GALLERY_PAGE("name") { ...body using pngPath and error... return true; }
#define TV_GALLERY_PAGE(name)                                                                      \
    static bool TV_GALLERY_CONCAT(galleryPage_, __LINE__)(const QString& pngPath, QString* error); \
    static const bool TV_GALLERY_CONCAT(galleryReg_, __LINE__) =                                    \
        ::tv::gallery::Register(name, &TV_GALLERY_CONCAT(galleryPage_, __LINE__));                  \
    static bool TV_GALLERY_CONCAT(galleryPage_, __LINE__)(const QString& pngPath,                  \
                                                          [[maybe_unused]] QString* error)
