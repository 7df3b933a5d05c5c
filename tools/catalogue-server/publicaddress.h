#pragma once

// The address prefix of the links the server writes into its documents
// ("http://host:port"): taken from each request's Host header, so that a
// client that reaches the server under another name or through a forwarded
// port or a proxy gets addresses it can reach, or fixed by the operator.
//
// A Host value is used only when it is a host name, an IPv4 address or a
// bracketed IPv6 address with an optional port: nothing a client sends can
// add text of its own to a document.
//
// Thread contract: pure functions over values; any thread.

#include <QString>

#include <optional>
#include <string_view>

namespace zarvelo::server {

// "http://" + host for a well-formed Host value (host[:port], at most 255
// characters); nullopt for anything else.
[[nodiscard]] std::optional<QString> BaseFromHost(std::string_view host);

// The host name of a well-formed Host value (host[:port]) in lower case, an
// IPv6 address with its brackets; nullopt for anything else.
[[nodiscard]] std::optional<QString> HostNameOf(std::string_view host);

// Whether the server answers a request that names this host (as HostNameOf
// gives it): a loopback name ("localhost", 127.x.x.x, "[::1]") or the host of
// the operator's public address (publicHost, empty when there is none). Any
// other name is what a web page reaches the server under through DNS
// rebinding, so it is refused.
[[nodiscard]] bool IsServedHost(const QString& name, const QString& publicHost);

// The operator's public address: http or https, a host as above, an optional
// path of letters, digits and "-._~/" (no query, fragment or user), returned
// without a final '/'; nullopt when the text is none of that.
[[nodiscard]] std::optional<QString> ParsePublicUrl(const QString& text);

} // namespace zarvelo::server
