/*
 * Writes a folder of generated pictures once per process, starts a catalogue server on it and
 * points the viewer's config at that server, then builds a list box sharing a list. Tests call
 * Start first; InitAndWait, WaitIdle and ShownIds then drive loads and read back what each page's
 * cells hold.
 */
#include "tests/ui/listboxfixture.h"

#include "platform/inifile.h"
#include "tests/support/programfolder.h"
#include "ui/skin/dduiscrollbar.h"

#include <QDir>
#include <QImage>
#include <QPainter>

namespace zarvelo::test {

QString PictureFolder() {
    // Static, so the folder lives until the process ends and every call returns the same path.
    static QTemporaryDir dir;
    // The lambda runs only on the first call, so the pictures are written once.
    static const bool made = [] {
        const std::pair<const char*, int> cats[] = {
            {"a7", 7}, {"b10", 10}, {"c11", 11}, {"d250", 250}};
        // n counts across all categories, so each picture carries its own running number; n = 10
        // gives hue (10 × 37) % 360 = 10.
        int n = 0;
        for (const auto& [name, count] : cats) {
            const QString folder = dir.filePath(QLatin1String(name));
            QDir().mkpath(folder);
            for (int i = 0; i < count; ++i, ++n) {
                QImage image(64, 36, QImage::Format_RGB32);
                image.fill(QColor::fromHsv((n * 37) % 360, 160, 220));
                QPainter p(&image);
                p.setPen(Qt::white);
                p.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
                p.end();
                // Zero-padded to three digits so name order matches index order: i = 7 gives
                // "p007.jpg".
                image.save(folder + QStringLiteral("/p%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
            }
        }
        return true;
    }();
    (void)made;
    return dir.path();
}

void ListBoxFixture::Start(std::vector<server::FaultRule> faults, int latencyMs, bool demoCatalogue,
                           int slowMs) {
    InitProgramPathsWithoutService(home_);
    InitDataPaths();
    ASSERT_TRUE(QDir().mkpath(DataDir()));
    SetCachePaths(home_.cacheHome() + QStringLiteral("Zarvelo/"));
    server::ServerOptions o;
    o.dataDir = home_.root() + QStringLiteral("server");
    // With demoCatalogue the pictures folder is left unset.
    if (!demoCatalogue) {
        o.picturesDir = PictureFolder();
    }
    o.count = 60;
    o.faults = std::move(faults);
    o.latencyMs = latencyMs;
    o.slowMs = slowMs;
    server_ = StartServer(o);
    ASSERT_NE(server_, nullptr);
    ASSERT_TRUE(platform::IniFile(ConfigFile())
                    .writeString(QStringLiteral("Servers"), QStringLiteral("Catalogue"),
                                 server_->baseUrl()));
    list_ = std::make_shared<TWP_List>();
    box_ = std::make_unique<TWP_PrevListBox>();
    TDDUIScrollBarRes bar;
    bar.Load(QStringLiteral("ScrollBar_Back.png"), QStringLiteral("ScrollBar_Slider.png"));
    box_->SetVerScrollRes(bar);
    box_->SetWPList(list_);
    box_->resize(880, 506);
    box_->SetItemHeight(506);
    box_->SetPicError(QPixmap(280, 180));
}

// The box is destroyed first, while its list and the server still exist.
void ListBoxFixture::TearDown() {
    box_.reset();
    list_.reset();
    server_.reset();
}

void ListBoxFixture::InitAndWait(qint32 cid, const QString& tags) {
    QSignalSpy ready(box_.get(), &TWP_PrevListBox::ListReady);
    box_->InitList(cid, tags);
    // count() > 0 covers a ListReady emitted inside InitList itself, before wait() would begin
    // listening.
    ASSERT_TRUE(ready.count() > 0 || ready.wait(30000));
    ASSERT_TRUE(WaitIdle(0));
    ASSERT_TRUE(WaitIdle(1));
}

bool ListBoxFixture::WaitIdle(int page) {
    return QTest::qWaitFor(
        [&] {
            const TWP_PrevPage* p = box_->Pages(page);
            // A page that does not exist counts as idle.
            return p == nullptr || !p->Locked();
        },
        30000);
}

std::vector<int> ListBoxFixture::ShownIds(int page) const {
    std::vector<int> ids;
    const TWP_PrevPage* p = box_->Pages(page);
    for (int i = 0; p != nullptr && i < p->Count(); ++i) {
        const TWP_UnitPtr u = p->Items(i)->WPU();
        // Cells with no unit are reported as -1.
        ids.push_back(u != nullptr ? u->id : -1);
    }
    return ids;
}

} // namespace zarvelo::test
