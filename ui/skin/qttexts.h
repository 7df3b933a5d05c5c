#pragma once

// Qt's own texts (the buttons and labels of Qt's dialogs, the context menu of
// an edit) in the language of the windows, Simplified Chinese: Qt's
// translations from its translations folder (Debian: qt6-translations-l10n).
// Without them installed Qt's texts stay English and this is logged.
//
// Thread contract: GUI thread, after the application object exists.

namespace zarvelo {

// Installs the translations once; answers whether they were found.
bool InstallQtTranslations();

} // namespace zarvelo
