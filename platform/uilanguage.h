#pragma once

// The language of the programs' texts. The texts are written in Chinese in the
// sources; an English translation ships beside the programs. Chinese locales
// and the plain C/POSIX locale get the texts as written; every other locale
// gets English. Qt's own texts (file dialog, context menus, standard buttons)
// are loaded in the same language from Qt's translations.
//
// The choice follows the environment as gettext reads it: LANGUAGE (a
// colon-separated list of preferences, ignored under the C locale), then
// LC_ALL, LC_MESSAGES and LANG, the first that is set.
//
// Thread contract: InstallTranslations on the GUI thread before any window
// exists; the others any thread.

#include <QString>

class QCoreApplication;

namespace zarvelo::platform {

enum class UiLanguage { Chinese, English };

struct LocaleEnvironment {
    QString language;   // LANGUAGE
    QString lcAll;      // LC_ALL
    QString lcMessages; // LC_MESSAGES
    QString lang;       // LANG
};

// The language for these settings (a pure function of its argument).
[[nodiscard]] UiLanguage ChooseUiLanguage(const LocaleEnvironment& env);
// The locale name the choice was made from ("zh_TW", "de_DE", "C"), for Qt's
// own translations.
[[nodiscard]] QString MessagesLocale(const LocaleEnvironment& env);
// The process's environment.
[[nodiscard]] LocaleEnvironment CurrentLocaleEnvironment();

// The language chosen by InstallTranslations (Chinese before it ran).
[[nodiscard]] UiLanguage CurrentUiLanguage();
// Short name of the language ("zh" or "en"): the folder of a skin's
// language-specific pictures.
[[nodiscard]] QString UiLanguageName(UiLanguage language);

// Chooses the language from the environment and installs into the
// application our translation (translationsDir + "zarvelo_<lang>.qm") and
// Qt's own for that language. A missing file is logged; the texts then stay
// as written.
void InstallTranslations(QCoreApplication& app, const QString& translationsDir);

} // namespace zarvelo::platform
