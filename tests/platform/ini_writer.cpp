// ini-writer FILE PREFIX COUNT: writes [Keys] <PREFIX><i> = i for i in
// 0..COUNT-1, one write per key; exit code 1 when a write fails.
#include "platform/inifile.h"

#include <QString>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    zarvelo::platform::IniFile ini(QString::fromLocal8Bit(argv[1]));
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        if (!ini.writeInteger(QStringLiteral("Keys"), prefix + QString::number(i), i)) {
            return 1;
        }
    }
    return 0;
}
