#include "platform/networkadapters.h"

#include "platform/debuglog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

namespace zarvelo::platform {

namespace {

class SystemNetworkAdapters final : public NetworkAdapterSource {
public:
    [[nodiscard]] std::optional<std::vector<NetworkAdapter>> adapters() const override {
        ifaddrs* list = nullptr;
        if (::getifaddrs(&list) != 0) {
            DebugLog(QStringLiteral("network adapters: getifaddrs failed: %1")
                         .arg(QString::fromLocal8Bit(std::strerror(errno))));
            return std::nullopt;
        }
        const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, ::freeifaddrs);
        std::vector<NetworkAdapter> out;
        for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
            if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_PACKET ||
                (a->ifa_flags & IFF_LOOPBACK) != 0) {
                continue;
            }
            const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
            const int length = std::min<int>(ll->sll_halen, int(sizeof ll->sll_addr));
            out.push_back({QString::fromLocal8Bit(a->ifa_name),
                           QByteArray(reinterpret_cast<const char*>(ll->sll_addr), length)});
        }
        return out;
    }
};

} // namespace

std::unique_ptr<NetworkAdapterSource> CreateSystemNetworkAdapters() {
    return std::make_unique<SystemNetworkAdapters>();
}

} // namespace zarvelo::platform
