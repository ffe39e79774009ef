// tvgallery <folder> [name-filter]: see Gallery.h.
#include "tools/gallery/Gallery.h"

#include <QtWidgets/QApplication>
#include <cstdio>

namespace tv::gallery {
int RunAll(const QString& folder, const QString& filter);
}

int main(int argc, char** argv)
{
    // an option is never taken for the folder: "--help" would otherwise fill a folder of that name
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: tvgallery <folder> [name-filter]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    return tv::gallery::RunAll(folder, filter);
}
