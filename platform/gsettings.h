#pragma once

// gsettings through the command runner, and the GVariant text form of
// strings that it prints and reads. Blocking; any thread.

#include <QString>

#include <optional>

namespace zarvelo::platform {

// A string as GVariant text: single quotes, with '\' and '\'' escaped.
[[nodiscard]] QString GVariantQuote(const QString& text);
// The string inside GVariant text as gsettings prints it ('...' or "..."
// with backslash escapes); nullopt when the text is not a quoted string.
[[nodiscard]] std::optional<QString> GVariantUnquote(const QString& text);

// The value of schema/key as gsettings prints it, trimmed; nullopt on failure.
[[nodiscard]] std::optional<QString> GSettingsGet(const QString& schema, const QString& key);
// Sets schema/key to value, given in GVariant text.
[[nodiscard]] bool GSettingsSet(const QString& schema, const QString& key, const QString& value);
[[nodiscard]] bool GSettingsHasKey(const QString& schema, const QString& key);

} // namespace zarvelo::platform
