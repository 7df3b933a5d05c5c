// Every user-visible text goes through the translation system and has its
// English translation: the sources are scanned for string literals with
// Chinese text outside a translation call, and the English translation file
// must hold every text the sources mark, each one translated.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

const QString kSourceDir = QStringLiteral(ZV_SOURCE_DIR);

// The folders whose texts users read; the skin gallery is a developer's tool.
const QStringList kFolders = {"app",       "ui",        "service",  "remote",
                              "wallpaper", "catalogue", "settings", "platform",
                              "suite",     "net",       "imaging",  "tools/skin-gen"};
const QStringList kSkipped = {"ui/skin/gallery/"};

// Texts that are data, not words shown to the user ("file:text"), each with
// its reason.
const QSet<QString> kNotShown = {
    // A font family name looked up on the system.
    "ui/skin/skinfonts.cpp:宋体",
    // Matched against the catalogue's category names: the avatar category.
    "ui/mainwindow/liststart.cpp:头像",
};

bool HasChinese(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x2E80 && u <= 0x9FFF) || (u >= 0x3000 && u <= 0x303F) ||
            (u >= 0xFF00 && u <= 0xFFEF)) {
            return true;
        }
    }
    return false;
}

// The text with comments blanked out (string literals kept), so line numbers
// stay.
QString WithoutComments(const QString& text) {
    QString out = text;
    enum { Code, Line, Block, String, Char } state = Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        const QChar next = i + 1 < out.size() ? out.at(i + 1) : QChar();
        switch (state) {
        case Code:
            if (c == '/' && next == '/') {
                state = Line;
                out[i] = ' ';
            } else if (c == '/' && next == '*') {
                state = Block;
                out[i] = ' ';
            } else if (c == '"') {
                state = String;
            } else if (c == '\'') {
                state = Char;
            }
            break;
        case Line:
            if (c == '\n') {
                state = Code;
            } else {
                out[i] = ' ';
            }
            break;
        case Block:
            if (c == '*' && next == '/') {
                out[i] = ' ';
                out[i + 1] = ' ';
                ++i;
                state = Code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case String:
        case Char:
            if (c == '\\') {
                ++i;
            } else if (c == (state == String ? '"' : '\'')) {
                state = Code;
            }
            break;
        }
    }
    return out;
}

struct Found {
    QStringList unmarked; // "file:line: text"
    QSet<QString> marked; // texts inside translation calls
};

Found ScanSources() {
    // A literal counts as marked when it is the text argument of tr(),
    // translate("context", …), QT_TR_NOOP() or QT_TRANSLATE_NOOP("context", …).
    static const QRegularExpression literal(QStringLiteral(
        R"re((\btr|\btranslate\(\s*"[^"]*"\s*,|\bQT_TR_NOOP|\bQT_TRANSLATE_NOOP\(\s*"[^"]*"\s*,)?\s*\(?\s*(?:u8?|L|U)?"((?:[^"\\\n]|\\.)*)")re"));
    Found found;
    for (const QString& folder : kFolders) {
        QDirIterator it(kSourceDir + '/' + folder, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(kSourceDir.size() + 1);
            if (std::any_of(kSkipped.begin(), kSkipped.end(),
                            [&](const QString& s) { return relative.startsWith(s); })) {
                continue;
            }
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QString code = WithoutComments(QString::fromUtf8(file.readAll()));
            // Adjacent literals ("a" "b") are one text: a literal right after
            // another's closing quote goes on with it.
            QString text;
            bool marked = false;
            int line = 0;
            qsizetype end = -1;
            const auto finish = [&] {
                if (!HasChinese(text)) {
                    return;
                }
                if (marked) {
                    found.marked.insert(text);
                } else if (!kNotShown.contains(relative + ':' + text)) {
                    found.unmarked << QStringLiteral("%1:%2: %3").arg(relative).arg(line).arg(text);
                }
            };
            auto matches = literal.globalMatch(code);
            while (matches.hasNext()) {
                const auto m = matches.next();
                const bool goesOn = end >= 0 && m.captured(1).isEmpty() &&
                                    code.mid(end, m.capturedStart(2) - 1 - end).trimmed().isEmpty();
                if (goesOn) {
                    text += m.captured(2);
                } else {
                    finish();
                    text = m.captured(2);
                    marked = !m.captured(1).isEmpty();
                    line = int(code.left(m.capturedStart(2)).count('\n')) + 1;
                }
                end = m.capturedEnd(0);
            }
            finish();
        }
    }
    return found;
}

TEST(TranslationsTest, EveryChineseTextIsMarkedForTranslation) {
    const Found found = ScanSources();
    EXPECT_TRUE(found.unmarked.isEmpty()) << "texts not marked for translation:\n"
                                          << found.unmarked.join('\n').toStdString();
    EXPECT_FALSE(found.marked.isEmpty());
}

TEST(TranslationsTest, EnglishTranslationIsCurrentAndComplete) {
    QFile ts(kSourceDir + "/translations/zarvelo_en.ts");
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    QSet<QString> sources;
    QStringList untranslated;
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
            sources.insert(source);
        } else if (xml.name() == QLatin1String("translation")) {
            const bool unfinished =
                xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            const QString text = xml.readElementText();
            if (unfinished || text.trimmed().isEmpty() || HasChinese(text)) {
                untranslated << source;
            }
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(untranslated.isEmpty()) << "not translated:\n"
                                        << untranslated.join('\n').toStdString();

    QStringList missing;
    for (const QString& text : ScanSources().marked) {
        // Escapes in the sources are written as characters in the file.
        QString plain = text;
        plain.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        plain.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        if (!sources.contains(plain)) {
            missing << text;
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << "run scripts/update-translations.sh; missing:\n"
                                   << missing.join('\n').toStdString();
}

} // namespace
} // namespace zarvelo
