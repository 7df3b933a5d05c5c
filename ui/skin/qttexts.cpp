/*
 * Installs Qt's own Simplified Chinese "qtbase" translation from Qt's translations folder on the
 * application. A static pointer remembers a success, so later calls return true without loading
 * again. A failed load is logged, the translator is freed, and the next call tries again.
 */
#include "ui/skin/qttexts.h"

#include "platform/debuglog.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zarvelo {

bool InstallQtTranslations() {
    static QTranslator* installed = nullptr;
    if (installed != nullptr) {
        return true;
    }
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Parented to the application object, so the installed translator lives as long as the
    // application.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)) {
        platform::DebugLog(QStringLiteral("Qt's Chinese translations not found in ") + folder);
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

} // namespace zarvelo
