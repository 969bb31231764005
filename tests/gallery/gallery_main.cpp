// The gallery: draws every registered scene in the light and the dark appearance to PNG
// files, so that a person can look at the screens without running the program.
//
//     gallery OUTPUT_DIR          draws every scene into OUTPUT_DIR
//     gallery --list              names the scenes
//     gallery --show NAME [--dark]
//                                 shows one scene in a window until it is closed (for
//                                 checks through the desktop's accessibility interface)
#include "tests/gallery/gallery.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace {

// The scene on its theme's page, 16 px of the page around it.
std::unique_ptr<QWidget> makePage(const GalleryScene& scene, const AppTheme& theme) {
    auto page = std::make_unique<QWidget>();
    page->setWindowTitle(scene.name);
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, theme.background());
    page->setPalette(palette);
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(scene.make(theme));
    layout->addStretch();

    const int width = scene.width + 32;
    page->setFixedWidth(width);
    layout->activate();
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalSizeHint().height();
    page->resize(width, height);
    return page;
}

const GalleryScene* findScene(const std::vector<GalleryScene>& scenes, const QString& name) {
    for (const GalleryScene& scene : scenes) {
        if (scene.name == name) {
            return &scene;
        }
    }
    return nullptr;
}

int drawAll(const std::vector<GalleryScene>& scenes, const QString& outputDir) {
    if (!QDir().mkpath(outputDir)) {
        std::fprintf(stderr, "gallery: cannot create %s\n", qPrintable(outputDir));
        return 1;
    }
    for (const GalleryScene& scene : scenes) {
        for (const bool isDark : {false, true}) {
            const auto page = makePage(scene, galleryTheme(isDark));
            page->show();
            QApplication::processEvents();
            const QString file = QDir(outputDir).filePath(
                scene.name + (isDark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
            if (!page->grab().save(file)) {
                std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(file));
                return 1;
            }
            std::printf("%s\n", qPrintable(file));
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    const std::vector<GalleryScene> scenes = allGalleryScenes();

    if (args.value(0) == QStringLiteral("--list")) {
        for (const GalleryScene& scene : scenes) {
            std::printf("%s\n", qPrintable(scene.name));
        }
        return 0;
    }
    if (args.value(0) == QStringLiteral("--show")) {
        const GalleryScene* scene = findScene(scenes, args.value(1));
        if (scene == nullptr) {
            std::fprintf(stderr, "gallery: no scene named \"%s\"\n", qPrintable(args.value(1)));
            return 2;
        }
        const auto page = makePage(*scene, galleryTheme(args.contains(QStringLiteral("--dark"))));
        page->show();
        return QApplication::exec();
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: gallery OUTPUT_DIR | --list | --show NAME [--dark]\n");
        return 2;
    }
    return drawAll(scenes, args.first());
}
