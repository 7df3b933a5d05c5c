#pragma once

// The one error type raised inside the plug-in. Every entry point catches it
// (and anything else) and turns it into an NPAPI error code or a script
// exception; nothing is thrown across the library's boundary.

#include <stdexcept>
#include <string>

namespace zarvelo::plugin {

class EPluginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace zarvelo::plugin
