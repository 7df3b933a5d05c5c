// Start to first painted window, with and without the web engine.
//
// Each run starts a fresh process of this program (the stand-in for the
// viewer: a Qt Widgets application showing a 900 × 667 window) and measures
// from just before the process is started to the first paint of its window:
//
//   plain        no web engine at all;
//   stats-after  the statistics browser WB_Tj is started once the window has
//                painted (the viewer's way), and the run also reports when the
//                statistics page has loaded;
//   engine-first an embedded browser is created and loading before the window
//                is shown (the way to avoid), for comparison.
//
// The modes take turns, so drift of the machine spreads over all of them.
// The statistics page comes from the reference catalogue server, run in this
// process on a free port.
//
//   startup_bench [runs]        (default 15 runs per mode)
//
// Needs a display or QT_QPA_PLATFORM=offscreen; as root the web engine needs
// QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox".

#include "tools/catalogue-server/catalogueserver.h"
#include "ui/web/statsbrowser.h"
#include "ui/web/webbrowserex.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace {

qint64 NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The child's window: reports the first paint.
class FirstPaintWindow : public QWidget {
public:
    std::function<void()> OnFirstPaint;

protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (OnFirstPaint) {
            auto call = std::move(OnFirstPaint);
            OnFirstPaint = nullptr;
            call();
        }
    }
};

int Child(int argc, char** argv) {
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const QUrl stats(QString::fromLocal8Bit(argv[3]));
    QApplication app(argc, argv);
    std::unique_ptr<zarvelo::TWebBrowserEx> early;
    if (mode == QLatin1String("engine-first")) {
        early = std::make_unique<zarvelo::TWebBrowserEx>();
        early->setUrl(stats);
    }
    FirstPaintWindow window;
    window.resize(900, 667);
    zarvelo::TStatsBrowser wbTj;
    QObject::connect(&wbTj, &zarvelo::TStatsBrowser::loaded, &app, [](bool ok) {
        std::printf("stats %lld %d\n", static_cast<long long>(NowNs()), ok ? 1 : 0);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    window.OnFirstPaint = [&] {
        std::printf("paint %lld\n", static_cast<long long>(NowNs()));
        std::fflush(stdout);
        if (mode == QLatin1String("stats-after")) {
            QTimer::singleShot(0, &wbTj, [&] { wbTj.Start(stats); });
        } else {
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        }
    };
    window.show();
    return QApplication::exec();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && QByteArray(argv[1]) == "--child") {
        return Child(argc, argv);
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 15;
    QTemporaryDir data;
    zarvelo::server::ServerOptions options;
    options.port = 0;
    options.dataDir = data.path();
    options.count = 12;
    zarvelo::server::CatalogueServer server(options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "server: %s\n", qPrintable(error));
        return 1;
    }
    const QString stats = server.baseUrl() + QStringLiteral("/tj/app.html?oem=bench");
    const QStringList modes{QStringLiteral("plain"), QStringLiteral("stats-after"),
                            QStringLiteral("engine-first")};
    std::map<QString, std::vector<double>> paint;
    std::vector<double> statsLoaded;
    // One run of each mode first, not counted: file caches warm up.
    for (int run = -1; run < runs; ++run) {
        for (const QString& mode : modes) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            const qint64 start = NowNs();
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--child"), mode, stats});
            if (!child.waitForFinished(60000)) {
                std::fprintf(stderr, "%s: the child did not end\n", qPrintable(mode));
                return 1;
            }
            for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> f = line.split(' ');
                if (run < 0 || f.size() < 2) {
                    continue;
                }
                const double ms = double(f.at(1).toLongLong() - start) / 1e6;
                if (f.at(0) == "paint") {
                    paint[mode].push_back(ms);
                } else if (f.at(0) == "stats" && f.value(2) == "1") {
                    statsLoaded.push_back(ms);
                }
            }
        }
    }
    std::printf("start to first painted window, %d runs each (median / min, ms):\n", runs);
    for (const QString& mode : modes) {
        const auto& v = paint[mode];
        std::printf("  %-13s %7.1f / %7.1f\n", qPrintable(mode), Median(v),
                    v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()));
    }
    std::printf("  statistics page loaded (stats-after), median: %.1f ms after start\n",
                Median(statsLoaded));
    server.stop();
    return 0;
}
