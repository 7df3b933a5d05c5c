/*
 * Picks the interface language from the locale environment and installs translators.
 * ChooseUiLanguage reduces LC_ALL, LC_MESSAGES or LANG to a bare locale and returns Chinese for C,
 * POSIX or empty; otherwise the LANGUAGE entries, then that locale, decide by their zh or en
 * prefix. InstallTranslations stores the choice for CurrentUiLanguage, then loads our English file
 * or Qt's Chinese file.
 */
#include "platform/uilanguage.h"

#include "platform/debuglog.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <atomic>
#include <memory>

namespace zarvelo::platform {

namespace {

// Chinese until InstallTranslations stores the choice; atomic so other threads can read it.
std::atomic<UiLanguage> g_language{UiLanguage::Chinese};

// "zh_CN.UTF-8@x" -> "zh_CN".
QString BareLocale(const QString& name) {
    QString bare = name;
    // For "de_DE@euro" the dot search finds nothing, and the cut at '@' leaves "de_DE".
    for (const QChar stop : {QLatin1Char('.'), QLatin1Char('@')}) {
        const qsizetype at = bare.indexOf(stop);
        if (at >= 0) {
            bare.truncate(at);
        }
    }
    return bare.trimmed();
}

bool IsPlainLocale(const QString& bare) {
    return bare.isEmpty() || bare == QLatin1String("C") || bare == QLatin1String("POSIX");
}

} // namespace

QString MessagesLocale(const LocaleEnvironment& env) {
    // The first non-empty variable wins even when it is plain, so LC_ALL=C hides a Chinese LANG.
    for (const QString* value : {&env.lcAll, &env.lcMessages, &env.lang}) {
        if (!value->isEmpty()) {
            return BareLocale(*value);
        }
    }
    return QStringLiteral("C");
}

UiLanguage ChooseUiLanguage(const LocaleEnvironment& env) {
    const QString locale = MessagesLocale(env);
    if (IsPlainLocale(locale)) {
        return UiLanguage::Chinese; // LANGUAGE does not count under C
    }
    QStringList wanted = env.language.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    wanted << locale;
    // The first preference we have a translation for decides.
    for (const QString& entry : wanted) {
        const QString bare = BareLocale(entry);
        if (bare.startsWith(QLatin1String("zh"))) {
            return UiLanguage::Chinese;
        }
        if (bare.startsWith(QLatin1String("en"))) {
            return UiLanguage::English;
        }
    }
    // A list naming neither prefix, such as LANGUAGE=de with LANG=de_DE, falls back to English.
    return UiLanguage::English;
}

LocaleEnvironment CurrentLocaleEnvironment() {
    const auto get = [](const char* name) { return qEnvironmentVariable(name); };
    return {get("LANGUAGE"), get("LC_ALL"), get("LC_MESSAGES"), get("LANG")};
}

UiLanguage CurrentUiLanguage() {
    return g_language.load();
}

QString UiLanguageName(UiLanguage language) {
    return language == UiLanguage::Chinese ? QStringLiteral("zh") : QStringLiteral("en");
}

void InstallTranslations(QCoreApplication& app, const QString& translationsDir) {
    const LocaleEnvironment env = CurrentLocaleEnvironment();
    const UiLanguage language = ChooseUiLanguage(env);
    g_language.store(language);
    const QString qtDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QString ours;
    QString qts;
    if (language == UiLanguage::English) {
        ours = QStringLiteral("zarvelo_en");
        // Qt's texts are written in English.
    } else {
        const QString locale = MessagesLocale(env);
        // zh_TW and zh_HK take the traditional Qt file; every other locale that chose Chinese, C
        // included, takes zh_CN.
        const bool traditional =
            locale.startsWith(QLatin1String("zh_TW")) || locale.startsWith(QLatin1String("zh_HK"));
        qts = traditional ? QStringLiteral("qtbase_zh_TW") : QStringLiteral("qtbase_zh_CN");
    }
    const auto install = [&app](const QString& name, const QString& dir) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(name, dir)) {
            DebugLog(QStringLiteral("translation %1 not found in %2").arg(name, dir));
            return;
        }
        // With app as parent, the application deletes the translator; release hands it over from
        // the unique_ptr.
        translator->setParent(&app);
        QCoreApplication::installTranslator(translator.release());
    };
    if (!ours.isEmpty()) {
        install(ours, translationsDir);
    }
    if (!qts.isEmpty()) {
        install(qts, qtDir);
    }
}

} // namespace zarvelo::platform
