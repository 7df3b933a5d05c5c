#pragma once

// Start at log-in through an XDG autostart entry: the desktop entry file
// $XDG_CONFIG_HOME/autostart/<name>.desktop (default ~/.config/autostart/),
// which desktops that follow the XDG autostart rules run when the user logs in.
//
// Thread contract: any thread (each call works on the file as it is now).

#include <QString>

namespace zarvelo::platform {

// The entry file of this name (name: letters, digits, '-', '_' and '.').
[[nodiscard]] QString AutostartEntryFile(const QString& name);
// Whether the entry exists and is not hidden (Hidden=true switches an entry off).
[[nodiscard]] bool AutostartEntryEnabled(const QString& name);
// Writes the entry (atomically) so that log-in runs program with no
// arguments; displayName is its Name. False (logged) when it cannot be written.
bool WriteAutostartEntry(const QString& name, const QString& displayName, const QString& program);
// Removes the entry; true when none is left.
bool RemoveAutostartEntry(const QString& name);

// The Exec value that runs exactly this program file: quoted as the desktop
// entry rules ask, so blanks, quotes, '$', '`', '\\' and '%' in the path stay
// part of it.
[[nodiscard]] QString DesktopEntryExec(const QString& program);

} // namespace zarvelo::platform
