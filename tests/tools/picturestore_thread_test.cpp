// PictureStore under many threads: a variant asked by several threads at once
// is made by one of them, and the others share the finished file.

#include "tools/catalogue-server/picturestore.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace zarvelo::server {
namespace {

// Builds a 1280×1024 geometric wallpaper whose art seed and name follow its id, so equal ids
// describe the same picture and different ids different ones.
ServerWallpaper Picture(int id) {
    ServerWallpaper w;
    w.id = id;
    w.name = QStringLiteral("wp%1.jpg").arg(id);
    w.size = QSize(1280, 1024);
    w.style = ArtStyle::Geometric;
    w.artSeed = quint64(id);
    return w;
}

// Six threads ask for the same picture at the same size code at once. Every thread must get the
// same path, and the store must count each file as made only once.
TEST(PictureStoreThreads, SameVariantIsMadeOnceAndShared) {
    QTemporaryDir dir;
    PictureStore store(dir.path());
    const ServerWallpaper same = Picture(1);
    const SizeCode code{205, 115, 100, false};
    const VariantSize variant{QSize(205, 115), VariantFit::Fill};
    constexpr int kThreads = 6;
    std::vector<std::optional<QString>> files(kThreads);
    {
        // The jthreads join when this block closes, so the checks below read files only after
        // every thread has finished writing its slot.
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back(
                [&, i] { files[std::size_t(i)] = store.file(same, code, variant); });
        }
    }
    for (const auto& f : files) {
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(*f, store.path(same, code));
    }
    EXPECT_EQ(QImageReader(*files.front()).size(), QSize(205, 115));
    EXPECT_EQ(store.madeCount(), 2) << "the original and the variant, once each";
}

// Four different pictures requested in parallel. Each needs its own original and its own variant,
// so the store should count 2 × 4 = 8 files made, none shared.
TEST(PictureStoreThreads, DifferentPicturesAreMadeSideBySide) {
    QTemporaryDir dir;
    PictureStore store(dir.path());
    const SizeCode code{79, 58, 100, false};
    const VariantSize variant{QSize(79, 58), VariantFit::Fill};
    constexpr int kThreads = 4;
    std::vector<ServerWallpaper> pictures;
    for (int i = 0; i < kThreads; ++i) {
        pictures.push_back(Picture(10 + i));
    }
    std::vector<std::optional<QString>> files(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                files[std::size_t(i)] = store.file(pictures[std::size_t(i)], code, variant);
            });
        }
    }
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_TRUE(files[std::size_t(i)].has_value());
        EXPECT_TRUE(QFile::exists(*files[std::size_t(i)]));
    }
    EXPECT_EQ(store.madeCount(), 2 * kThreads);
}

} // namespace
} // namespace zarvelo::server
