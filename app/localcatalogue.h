#pragma once

// The catalogue on this machine, served by the bundled catalogue server: when
// the configured catalogue is the default loopback address and nothing
// answers there, the viewer makes the listening socket and starts the
// installed `catalogue-server --local` on it (platform/ondemandserver.h),
// which ends itself after ten idle minutes and is started again by the next
// request while the viewer runs. Where systemd's socket unit (or any other
// server) listens on the address, nothing is started.
//
// The server program is the one beside the viewer (a build tree), else the
// one in the installed programs folder (fixed at build time, relative to the
// program folder).
//
// Thread contract: the GUI thread, at start-up.

#include "platform/ondemandserver.h"

#include <QString>

#include <memory>

namespace zarvelo {

// Seconds the server the viewer starts waits without a connection before it ends.
inline constexpr int kLocalServerIdleSeconds = 600;

// The server program the viewer starts; empty when there is none.
[[nodiscard]] QString LocalCatalogueProgram();

// Starts the local catalogue when it is called for (see above) and waits a
// short bound for the port to be taken, so that the first requests wait for
// the server instead of being refused; nullptr when nothing is looked after.
[[nodiscard]] std::unique_ptr<platform::OnDemandServer> StartLocalCatalogue();

} // namespace zarvelo
