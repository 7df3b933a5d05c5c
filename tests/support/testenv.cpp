#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zarvelo::test {

namespace {
struct EnvVar {
    const char* name;
    const char* sub;
};
constexpr EnvVar kVars[] = {
    {"HOME", "home"},
    {"XDG_DATA_HOME", "data"},
    {"XDG_CACHE_HOME", "cache"},
    {"XDG_CONFIG_HOME", "config"},
    {"XDG_RUNTIME_DIR", "runtime"},
};
} // namespace

TempHome::TempHome() {
    if (!dir_.isValid()) {
        ADD_FAILURE() << "cannot create a temporary home";
        return;
    }
    for (const auto& v : kVars) {
        const QString path = root() + QLatin1String(v.sub);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
        saved_.emplace_back(QByteArray(v.name), qEnvironmentVariableIsSet(v.name)
                                                    ? std::optional<QByteArray>(qgetenv(v.name))
                                                    : std::nullopt);
        qputenv(v.name, QFile::encodeName(path));
    }
}

TempHome::~TempHome() {
    for (const auto& [name, value] : saved_) {
        if (value) {
            qputenv(name.constData(), *value);
        } else {
            qunsetenv(name.constData());
        }
    }
}

QString TempHome::root() const {
    return dir_.path() + QLatin1Char('/');
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace zarvelo::test
