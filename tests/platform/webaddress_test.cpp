// Opening web addresses: the "http://" rule and the refusal of every scheme
// but http and https, with the opener watched instead of a browser.
#include "platform/webaddress.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvelo::platform {
namespace {

// opened is the exact address the opener must receive; nullptr means OpenWebAddress must return
// false and the opener must never be called.
struct AddressCase {
    const char* name;
    const char* address;
    const char* opened; // nullptr: refused
};

void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenWebAddressTest : public ::testing::TestWithParam<AddressCase> {
protected:
    // Swaps in a recording opener that reports success, keeping the old one so the destructor can
    // restore it; left in place, the lambda would outlive this fixture's captured this.
    OpenWebAddressTest() {
        previous_ = SetWebAddressOpener([this](const QUrl& url) {
            opened_.push_back(url);
            return true;
        });
    }
    ~OpenWebAddressTest() override { SetWebAddressOpener(previous_); }

    std::vector<QUrl> opened_;

private:
    TWebAddressOpener previous_;
};

TEST_P(OpenWebAddressTest, OpensOnlyWebAddresses) {
    const AddressCase& c = GetParam();
    const bool result = OpenWebAddress(QString::fromUtf8(c.address));
    if (c.opened == nullptr) {
        EXPECT_FALSE(result);
        // The streamed text is only built when the expectation fails, which means opened_ is
        // non-empty, so front() is valid there.
        EXPECT_TRUE(opened_.empty()) << opened_.front().toString().toStdString();
        return;
    }
    EXPECT_TRUE(result);
    // ASSERT stops the test here so front() is never read from an empty vector.
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_.front(), QUrl(QString::fromUtf8(c.opened)));
}

// The last argument names each instance after its case, which is why the names use only letters
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenWebAddressTest,
    ::testing::Values(AddressCase{"no_scheme", "www.example.com/a?b=1",
                                  "http://www.example.com/a?b=1"},
                      AddressCase{"http", "http://h/x", "http://h/x"},
                      AddressCase{"https_upper_case", "HTTPS://h:8443/x", "https://h:8443/x"},
                      AddressCase{"blanks_around", "  h/x ", "http://h/x"},
                      AddressCase{"file", "file:///etc/passwd", nullptr},
                      AddressCase{"javascript", "javascript:alert(1)", nullptr},
                      AddressCase{"javascript_with_separator", "javascript://%0Aalert(1)", nullptr},
                      AddressCase{"custom_scheme", "zarvelo-exec://run?cmd=x", nullptr},
                      AddressCase{"ftp", "ftp://h/x", nullptr},
                      AddressCase{"no_host", "http://", nullptr},
                      AddressCase{"empty", "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The QUrl overload gets the same scheme check; one recorded address proves the file address never
// reached the opener, and the old opener is put back by hand since no fixture does it.
TEST(OpenWebAddress, ParsedAddressOfAnotherSchemeIsRefused) {
    std::vector<QUrl> opened;
    const TWebAddressOpener previous = SetWebAddressOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_FALSE(OpenWebAddress(QUrl(QStringLiteral("file:///tmp/x.html"))));
    EXPECT_TRUE(OpenWebAddress(QUrl(QStringLiteral("https://h/"))));
    EXPECT_EQ(opened.size(), 1u);
    SetWebAddressOpener(previous);
}

} // namespace
} // namespace zarvelo::platform
