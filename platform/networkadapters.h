#pragma once

// The machine's network adapters with their hardware addresses: link-layer
// entries of getifaddrs in interface order, the loopback interface left out.
//
// NetworkAdapterSource is the interface; CreateSystemNetworkAdapters() gives
// the Linux implementation and FixedNetworkAdapters a given list (tests).
//
// Thread contract: adapters() may be called from any thread, at the same
// time as any other call.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zarvelo::platform {

struct NetworkAdapter {
    QString name;
    QByteArray hardwareAddress; // may be empty (an interface without one)
};

class NetworkAdapterSource {
public:
    virtual ~NetworkAdapterSource() = default;
    // The adapter list, or nullopt (logged) when the system could not give it.
    [[nodiscard]] virtual std::optional<std::vector<NetworkAdapter>> adapters() const = 0;
};

// The system's list through getifaddrs.
[[nodiscard]] std::unique_ptr<NetworkAdapterSource> CreateSystemNetworkAdapters();

// A fixed answer: the list, or nullopt to play a failing system.
class FixedNetworkAdapters final : public NetworkAdapterSource {
public:
    explicit FixedNetworkAdapters(std::optional<std::vector<NetworkAdapter>> list)
        : list_(std::move(list)) {}
    [[nodiscard]] std::optional<std::vector<NetworkAdapter>> adapters() const override {
        return list_;
    }

private:
    std::optional<std::vector<NetworkAdapter>> list_;
};

} // namespace zarvelo::platform
