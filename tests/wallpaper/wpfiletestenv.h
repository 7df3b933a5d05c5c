#pragma once

// A private home with the data and cache paths in it, a loopback picture
// server configured as the catalogue server, a fixed 1920 × 1080 screen, and
// catalogue and partner records whose pictures it serves.

#include "catalogue/wpunit.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "tests/support/httptestserver.h"
#include "tests/support/testenv.h"
#include "wallpaper/screen.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace zarvelo::test {

class WpFileTest : public TempHomeTest {
protected:
    void SetUp() override {
        InitDataPaths();
        ASSERT_TRUE(QDir().mkpath(DataDir()));
        SetCachePaths(home_.cacheHome() + "Zarvelo/");
        ASSERT_TRUE(WriteIniValue(ConfigFile(), "Servers", "Catalogue", server_.url("")));
        SetScreenSizeOverride(QSize(1920, 1080));
    }
    void TearDown() override { SetScreenSizeOverride(QSize()); }

    static QByteArray Jpeg() {
        QImage image(32, 18, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        return bytes;
    }
    // Serves a JPEG at every path in `ok` (GET and HEAD); everything else 404.
    void ServePictures(std::vector<std::string> ok) {
        server_.Get("/.*", [ok, body = Jpeg().toStdString()](const httplib::Request& req,
                                                             httplib::Response& res) {
            if (std::find(ok.begin(), ok.end(), req.path) != ok.end()) {
                res.set_content(body, "image/jpeg");
            } else {
                res.status = 404;
            }
        });
    }
    TWP_UnitPtr Catalogue(int w, int h) {
        auto r = std::make_shared<TWP_Unit>();
        r->id = 77;
        r->category_id = 7;
        r->url = server_.url("/wallpapers/__85/abc.jpg");
        r->Width = w;
        r->Height = h;
        return r;
    }
    TWP_UnitPtr Partner(const QString& resolutions) {
        auto r = std::make_shared<TWP_Unit>();
        r->id = 77;
        r->source = "vexa77";
        r->url = server_.url("/partner/p77.jpg");
        r->setResolutions(resolutions);
        return r;
    }

    HttpTestServer server_;
};

} // namespace zarvelo::test
