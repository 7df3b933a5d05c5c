// The main window in the user's language: under an English or German locale
// every name a screen reader reads is English and the skin's pictures with
// text come from its English folder; under a Chinese or the plain C locale the
// texts are the ones the window is written with. No server answers, so every
// name comes from the program itself, none from a catalogue.

#include "platform/uilanguage.h"
#include "tests/ui/viewerhometest.h"
#include "ui/mainwindow/frmzircolors.h"
#include "ui/mainwindow/frmzirlist.h"
#include "ui/skin/dduibutton.h"
#include "ui/skin/skinpicture.h"

#include <QAccessible>
#include <QApplication>
#include <QTranslator>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

bool HasChinese(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x2E80 && c.unicode() <= 0x9FFF; });
}

// The accessible names of the window and every widget in it.
QStringList AccessibleNames(QWidget* window) {
    QStringList names;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w)) {
            const QString name = a->text(QAccessible::Name);
            if (!name.isEmpty()) {
                names << name;
            }
        }
    }
    return names;
}

struct LanguageCase {
    const char* name;
    const char* locale;
    bool english;
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

class LanguageTest : public test::ViewerHomeTest,
                     public ::testing::WithParamInterface<LanguageCase> {
protected:
    void TearDown() override {
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        qunsetenv("LC_ALL");
        test::ViewerHomeTest::TearDown();
    }
};

TEST_P(LanguageTest, WindowSpeaksTheLocalesLanguage) {
    const LanguageCase& c = GetParam();
    UseServer(QStringLiteral("http://127.0.0.1:9")); // nothing answers there
    qputenv("LC_ALL", c.locale);
    platform::InstallTranslations(*qApp, AppDir() + QStringLiteral("translations/"));
    ASSERT_EQ(platform::CurrentUiLanguage() == platform::UiLanguage::English, c.english);

    TFrm_ZIR_Colors colors;
    TFrm_ZIR_List window(&colors);
    window.show();
    const QStringList names = AccessibleNames(&window);
    ASSERT_FALSE(names.isEmpty());
    QStringList chinese;
    for (const QString& n : names) {
        if (HasChinese(n)) {
            chinese << n;
        }
    }
    if (c.english) {
        EXPECT_TRUE(chinese.isEmpty()) << chinese.join(" | ").toStdString();
        EXPECT_TRUE(names.contains(QStringLiteral("Gallery"))) << names.join(" | ").toStdString();
        EXPECT_TRUE(SkinFile(QStringLiteral("List_Tab_WP.png")).endsWith("/en/List_Tab_WP.png"));
    } else {
        EXPECT_TRUE(names.contains(QStringLiteral("壁纸库"))) << names.join(" | ").toStdString();
        EXPECT_TRUE(names.contains(QStringLiteral("找壁纸")));
        EXPECT_FALSE(SkinFile(QStringLiteral("List_Tab_WP.png")).contains("/en/"));
    }
}

// No skinned button cuts its caption, the local tabs with counts of four
// digits included.
TEST_P(LanguageTest, ButtonCaptionsShowWhole) {
    const LanguageCase& c = GetParam();
    UseServer(QStringLiteral("http://127.0.0.1:9"));
    qputenv("LC_ALL", c.locale);
    platform::InstallTranslations(*qApp, AppDir() + QStringLiteral("translations/"));

    TFrm_ZIR_Colors colors;
    TFrm_ZIR_List window(&colors);
    window.show();
    ASSERT_NE(window.DDBtn_CColor, nullptr);
    window.ShowLocalCountCaptions({9999, 9999, 9999, 9999});
    QStringList cut;
    for (TDDUIButton* b : window.findChildren<TDDUIButton*>()) {
        if (b->FittingWidth() > b->width()) {
            cut << QStringLiteral("%1 \"%2\" %3 > %4")
                       .arg(b->objectName(), b->Caption())
                       .arg(b->FittingWidth())
                       .arg(b->width());
        }
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, LanguageTest,
                         ::testing::Values(LanguageCase{"English", "en_US.UTF-8", true},
                                           LanguageCase{"German", "de_DE.UTF-8", true},
                                           LanguageCase{"SimplifiedChinese", "zh_CN.UTF-8", false},
                                           LanguageCase{"PlainC", "C.UTF-8", false}));

} // namespace
} // namespace zarvelo
