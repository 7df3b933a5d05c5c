#pragma once

// The start-up report: one GET to the statistics server,
//   <StatsServer()>/startup?appname=%s&version=%s&sid=%s&pos=%s
// with appname the Base64 text (CR LF after every 76 characters) of the
// UTF-8 application name ("vexa77_" in front for the partner edition
// "vexa77"), version "1.2.2", sid the machine id, pos the Base64 text of
// SetupInfo(); every value query-encoded. The answer is not used.
//
// The machine id is the first 6-byte hardware address among the network
// adapters as 12 upper-case hexadecimal digits, "000000000000" when no
// adapter has one, "XXXXXXXXXXXX" when the adapter list cannot be had or is
// empty.
//
// Thread contract: any thread. StartStartupReport hands the request to a
// worker of its own and returns at once; nothing waits for that worker.

#include "platform/networkadapters.h"

#include <QString>

#include <optional>

namespace zarvelo {

inline constexpr const char* kReportVersion = "1.2.2";

// The hardware address of adapter n as "00-1A-2B-..." (empty for an adapter
// without one, empty when there is no adapter n); with n = -1 the number of
// adapters as decimal text. nullopt when the list cannot be had or is empty.
[[nodiscard]] std::optional<QString> GetAdapterAddress(const platform::NetworkAdapterSource& source,
                                                       int n);
[[nodiscard]] QString GetMachineId(const platform::NetworkAdapterSource& source);
// With the system's adapters.
[[nodiscard]] QString GetMachineId();

struct TStartupReportInput {
    QString serverBase; // http(s) address without the trailing '/'
    QString appName;
    QString oemName;
    QString setupInfo;
    QString machineId;
};

// The report address; empty (nothing is to be sent) when the server base is
// not an http(s) address with a host or the application name is empty.
[[nodiscard]] QString BuildStartupReportUrl(const TStartupReportInput& input);
// From the process-wide values and the system's adapters.
[[nodiscard]] QString BuildStartupReportUrl(const QString& appName);

// Builds the address and, when there is one, sends the report (blocking).
void SendStartupReport(const QString& appName);
// SendStartupReport on a detached worker.
void StartStartupReport(const QString& appName);

} // namespace zarvelo
