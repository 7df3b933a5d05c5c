// The start-up report: the machine id from the adapter list, the report
// address, and one report reaching the reference catalogue-server.

#include "remote/startupreport.h"
#include "settings/settings.h"
#include "tests/remote/remotetestenv.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace zarvelo {
namespace {

using StartupReportTest = test::RemoteTest;

using platform::FixedNetworkAdapters;
using platform::NetworkAdapter;

// Turns hex text into raw address bytes: "0102" gives two bytes, "001A2B3C4D5E" six.
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

// One adapter list and the machine id expected from it. nullopt stands for a system that refuses
// to give the list.
struct MachineIdCase {
    const char* name;
    std::optional<std::vector<NetworkAdapter>> adapters;
    const char* id;
};

// Prints only the case name, so gtest names the failing case by it.
void PrintTo(const MachineIdCase& c, std::ostream* os) {
    *os << c.name;
}

class MachineIdTest : public ::testing::TestWithParam<MachineIdCase> {};

// The id is the first adapter address that is exactly six bytes long, written as twelve uppercase
// hex digits.
TEST_P(MachineIdTest, FirstSixByteAddress) {
    const FixedNetworkAdapters source(GetParam().adapters);
    EXPECT_EQ(GetMachineId(source), QString::fromLatin1(GetParam().id));
}

std::vector<NetworkAdapter> ManyAdapters() {
    // Forty two-byte addresses come before the only six-byte one at index 40, so the scan must not
    // stop early.
    std::vector<NetworkAdapter> list(40, NetworkAdapter{QStringLiteral("tun"), Hex("0102")});
    list.push_back({QStringLiteral("eth9"), Hex("AABBCCDDEEFF")});
    return list;
}

// An empty or refused list gives twelve X, but adapters without any six-byte address give twelve
// zeros. An eight-byte address before a six-byte one is passed over.
INSTANTIATE_TEST_SUITE_P(
    Adapters, MachineIdTest,
    ::testing::Values(
        MachineIdCase{"EightByteThenSixByte",
                      std::vector<NetworkAdapter>{{QStringLiteral("fw0"), Hex("0011223344556677")},
                                                  {QStringLiteral("eth0"), Hex("001A2B3C4D5E")}},
                      "001A2B3C4D5E"},
        MachineIdCase{"NoAdapterAtAll", std::vector<NetworkAdapter>{}, "XXXXXXXXXXXX"},
        MachineIdCase{"SystemRefusesTheList", std::nullopt, "XXXXXXXXXXXX"},
        MachineIdCase{"NoneWithSixBytes",
                      std::vector<NetworkAdapter>{{QStringLiteral("ip6tnl0"), QByteArray()},
                                                  {QStringLiteral("ib0"), Hex("0011223344556677")}},
                      "000000000000"},
        MachineIdCase{"EveryAdapterOfALongListIsLookedAt", ManyAdapters(), "AABBCCDDEEFF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdapterAddress, CountAddressesAndPositionsOutside) {
    const FixedNetworkAdapters source(std::vector<NetworkAdapter>{
        {QStringLiteral("a"), QByteArray()}, {QStringLiteral("b"), Hex("001a2b3c4d5e")}});
    // Position -1 asks for the adapter count, "2", which includes the adapter with no address.
    EXPECT_EQ(GetAdapterAddress(source, -1), QStringLiteral("2"));
    // An adapter without an address and a position past the end both give an empty string; only a
    // refused list gives nullopt, as below.
    EXPECT_EQ(GetAdapterAddress(source, 0), QString());
    // Lowercase hex input comes back uppercase, its byte pairs joined by hyphens.
    EXPECT_EQ(GetAdapterAddress(source, 1), QStringLiteral("00-1A-2B-3C-4D-5E"));
    EXPECT_EQ(GetAdapterAddress(source, 2), QString());
    EXPECT_EQ(GetAdapterAddress(FixedNetworkAdapters(std::nullopt), 0), std::nullopt);
}

struct ReportCase {
    const char* name;
    // Server base, application name, partner name, position text and machine id, in the order the
    // cases fill them.
    TStartupReportInput input;
    const char* url; // empty: nothing is to be sent
};

void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

class ReportUrlTest : public ::testing::TestWithParam<ReportCase> {};

// An empty base or one that is not http yields an empty address, meaning no report is sent.
TEST_P(ReportUrlTest, Address) {
    EXPECT_EQ(BuildStartupReportUrl(GetParam().input), QString::fromUtf8(GetParam().url));
}

const QString kBase = QStringLiteral("http://127.0.0.1:8737");
const QString kApp = QStringLiteral("Zarvelo");
const QString kSid = QStringLiteral("001A2B3C4D5E");

// appname and pos are encoded and then percent-escaped, so padding shows as %3D, and version is
// always 1.2.2. Only the exact lowercase partner name prefixes the app name; the capitalised one
// keeps it plain. For pos, each three bytes become four characters, so 57 bytes make 76
// characters, one full line, followed by its escaped CR LF.
INSTANTIATE_TEST_SUITE_P(
    Reports, ReportUrlTest,
    ::testing::Values(
        ReportCase{"CatalogueEdition",
                   {kBase, kApp, QString(), QStringLiteral("setup"), kSid},
                   "http://127.0.0.1:8737/startup?appname=WmFydmVsbw%3D%3D&version=1.2.2"
                   "&sid=001A2B3C4D5E&pos=c2V0dXA%3D"},
        ReportCase{"PartnerNamePrefixesTheName",
                   {kBase, kApp, QStringLiteral("vexa77"), QString(), kSid},
                   "http://127.0.0.1:8737/startup?appname=dmV4YTc3X1phcnZlbG8%3D&version=1.2.2"
                   "&sid=001A2B3C4D5E&pos="},
        ReportCase{"OtherPartnerKeepsTheName",
                   {kBase, kApp, QStringLiteral("Vexa77"), QString(), kSid},
                   "http://127.0.0.1:8737/startup?appname=WmFydmVsbw%3D%3D&version=1.2.2"
                   "&sid=001A2B3C4D5E&pos="},
        ReportCase{
            "FiftySevenBytesGiveOneFullLineWithItsBreak",
            {kBase, kApp, QString(), QString(57, QLatin1Char('a')), QStringLiteral("XXXXXXXXXXXX")},
            "http://127.0.0.1:8737/startup?appname=WmFydmVsbw%3D%3D&version=1.2.2"
            "&sid=XXXXXXXXXXXX&pos="
            "YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh"
            "%0D%0A"},
        ReportCase{"NoServerNothingToSend", {QString(), kApp, QString(), QString(), kSid}, ""},
        ReportCase{"NotAnHttpServerNothingToSend",
                   {QStringLiteral("file:///tmp"), kApp, QString(), QString(), kSid},
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupReportTest, ReportReachesTheStatisticsServer) {
    // The partner prefixes the app name and the channel opens the pos field, as the server's log
    // line below shows.
    SetEdition(QStringLiteral("vexa77"), QStringLiteral("ch1"));
    InitSettings(); // SetupInfo takes the channel
    // Synchronous: the request has reached the server by the time this returns, so the count below
    // needs no wait.
    SendStartupReport(QStringLiteral("Zarvelo"));
    FreeSettings();
    EXPECT_EQ(gets("/startup"), 1);
    // The server logs each report as one line of tab-separated fields with the values decoded.
    QFile log(serverData() + QStringLiteral("startup.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(line.contains(QStringLiteral("appname=vexa77_Zarvelo\t"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("version=1.2.2\t"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("pos=ch1|"))) << line.toStdString();
}

TEST_F(StartupReportTest, ReportOnAWorkerReturnsAtOnce) {
    // Returns at once while the request goes out from a worker, so the test waits up to 20 s for
    // the server's count.
    StartStartupReport(QStringLiteral("Zarvelo"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return gets("/startup") == 1; }, 20000));
}

} // namespace
} // namespace zarvelo
