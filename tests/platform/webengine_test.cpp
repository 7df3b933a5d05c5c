// When the embedded web engine may start: never as root with its sandbox on.
#include "platform/webengine.h"

#include <gtest/gtest.h>

namespace zarvelo::platform {
namespace {

TEST(WebEngineRefusal, OnlyRootWithTheSandboxOnIsRefused) {
    struct Case {
        bool root;
        const char* flags;
        const char* disable;
        bool refused;
    };
    const Case cases[] = {
        {false, "", "", false},
        {true, "", "", true},
        {true, "--disable-gpu", "0", true},
        {true, "--no-sandboxes", "", true},
        {true, "--disable-gpu  --no-sandbox", "", false},
        {true, "--no-sandbox", "", false},
        {true, "", "1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!WebEngineRefusal(c.root, c.flags, c.disable).isEmpty(), c.refused)
            << c.root << " '" << c.flags << "' '" << c.disable << "'";
    }
}

} // namespace
} // namespace zarvelo::platform
