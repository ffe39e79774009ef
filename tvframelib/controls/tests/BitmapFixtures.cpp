/*
 * Builds image bytes in memory and publishes them, with toolbar and menu templates, through the
 * resource registry, so these fixtures need no files on disk. MakeBmp writes the BMP headers and
 * pixels by hand, while MakePng lets Qt encode a single-colour image. RegisterFixtureModule then
 * files such bytes under their ids in a new library module and registers it.
 */
#include "BitmapFixtures.h"

#include <QtCore/QBuffer>
#include <QtCore/QtEndian>
#include <QtGui/QImage>

namespace tv::test {

QByteArray MakeBmp(int width, int height, int bits, const std::function<QColor(int x, int y)>& colour)
{
    const int bytesPerPixel = bits / 8;
    // BMP rows are padded to a multiple of four bytes: width 3 at 24 bits gives 9 bytes, rounded
    // up to 12.
    const int stride = (width * bytesPerPixel + 3) & ~3;
    // 54 is the 14-byte file header plus the 40-byte info header. The zero fill supplies the row
    // padding and the header fields not set below, such as compression.
    QByteArray out(54 + stride * height, '\0');
    auto* p = reinterpret_cast<uchar*>(out.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(static_cast<quint32>(out.size()), p + 2);
    qToLittleEndian<quint32>(54, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(width, p + 18);
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(static_cast<quint16>(bits), p + 28);
    for (int y = 0; y < height; ++y) {
        // With height 2, y = 0 lands in the second stored row, at offset 54 + stride.
        uchar* row = p + 54 + (height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const QColor c = colour(x, y);
            uchar* px = row + x * bytesPerPixel;
            px[0] = static_cast<uchar>(c.blue());
            px[1] = static_cast<uchar>(c.green());
            px[2] = static_cast<uchar>(c.red());
            if (bytesPerPixel == 4)
                px[3] = static_cast<uchar>(c.alpha());
        }
    }
    return out;
}

QByteArray MakePng(int size, const QColor& colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void RegisterFixtureModule(const std::vector<std::pair<UINT, QByteArray>>& bitmaps,
                           const std::vector<std::pair<UINT, rc::ToolbarTemplate>>& toolbars,
                           const std::vector<std::pair<UINT, rc::MenuTemplate>>& menus,
                           const std::vector<std::pair<UINT, QByteArray>>& icons)
{
    static int serial = 0;
    auto module = std::make_shared<rc::Module>();
    // The counter lasts across calls, giving ControlsFixture1, ControlsFixture2 and so on.
    module->name = QStringLiteral("ControlsFixture%1").arg(++serial);
    module->kind = static_cast<int>(rc::ModuleKind::Library);
    for (const auto& [id, bytes] : bitmaps)
        module->bitmaps[rc::Key(id)] = bytes;
    for (const auto& [id, layout] : toolbars)
        module->toolbars[rc::Key(id)] = layout;
    for (const auto& [id, menu] : menus)
        module->menus[rc::Key(id)] = menu;
    for (const auto& [id, bytes] : icons)
        module->icons[rc::Key(id)] = bytes;
    rc::RegisterModule(module);
}

} // namespace tv::test
