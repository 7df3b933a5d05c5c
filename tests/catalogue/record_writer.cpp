// record-writer FIRST [once]: writes rounds FIRST, FIRST+1, ... of record
// and settings entries into the data folder ($XDG_DATA_HOME/Zarvelo/) until
// it is killed, or only round FIRST with "once". Before a round changes
// anything it writes "begin <round>" to stdout, so whoever kills it knows
// which round may be half done. The entries of round g:
//   favourites and history  [1001] url=http://h/wp/<g>.jpg, tag=t<g>, Width=<g+1>
//   favourites              [5000] present in even rounds, erased in odd ones
//   Config.dat              [Main] CurWP=cur<g>; [AutoList] Tags0=tags<g> + padding

#include "catalogue/wpunit.h"
#include "platform/paths.h"
#include "settings/settings.h"

#include <QDir>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

using namespace zarvelo;

void Announce(long round) {
    const std::string line = "begin " + std::to_string(round) + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) != ssize_t(line.size())) {
        std::exit(3);
    }
}

bool Round(long g) {
    TWP_Unit record;
    record.id = 1001;
    record.url = QStringLiteral("http://h/wp/%1.jpg").arg(g);
    record.tag = QStringLiteral("t%1").arg(g);
    record.Width = qint32(g + 1);
    TWP_Unit toggled;
    toggled.id = 5000;
    toggled.url = QStringLiteral("http://h/wp/toggled.jpg");
    const QString padding(512, QLatin1Char('x'));
    return record.SetIsFav(true) && record.SetIsHis(true) && toggled.SetIsFav(g % 2 == 0) &&
           WriteIniValue(ConfigFile(), QStringLiteral("Main"), QStringLiteral("CurWP"),
                         QStringLiteral("cur%1").arg(g)) &&
           WriteIniValue(ConfigFile(), QStringLiteral("AutoList"), QStringLiteral("Tags0"),
                         QStringLiteral("tags%1").arg(g) + padding);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    InitDataPaths();
    if (!QDir().mkpath(DataDir())) {
        return 1;
    }
    const long first = std::atol(argv[1]);
    const bool once = argc > 2 && std::strcmp(argv[2], "once") == 0;
    for (long g = first;; ++g) {
        Announce(g);
        if (!Round(g)) {
            return 1;
        }
        if (once) {
            return 0;
        }
    }
}
