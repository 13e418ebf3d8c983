/*
 * Checks how the default loopback hosts are shifted to another port range, both as a full set and
 * for single URLs. The set moves as a whole or is refused, while a URL that is not on a default
 * port comes back unchanged.
 */
#include "net/LoopbackHostPorts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

net::HostBaseUrls loopbackDefaults() {
    return {"http://127.0.0.1:47801", "http://127.0.0.1:47802", "http://127.0.0.1:47803",
            "http://127.0.0.1:47804", "http://127.0.0.1:47805"};
}

TEST(LoopbackHostPortsTest, defaultHostsMoveInOrderToTheNewRange) {
    // Each host keeps its place in the list: the first takes the base port itself and the fifth
    // takes base + 4.
    const auto moved = net::LoopbackHostPorts::move(loopbackDefaults(), 50000);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->appServicesHost, "http://127.0.0.1:50000");
    EXPECT_EQ(moved->companyHost, "http://127.0.0.1:50001");
    EXPECT_EQ(moved->networkHost, "http://127.0.0.1:50002");
    EXPECT_EQ(moved->adsHost, "http://127.0.0.1:50003");
    EXPECT_EQ(moved->radioHost, "http://127.0.0.1:50004");
}

TEST(LoopbackHostPortsTest, buildsWithOtherHostsOrBadRangesRefuse) {
    struct Case {
        std::string what;
        net::HostBaseUrls hosts;
        int basePort;
    };
    // Each case departs from the accepted input in one way, so a failure here points to one rule.
    std::vector<Case> cases;
    auto realNetwork = loopbackDefaults();
    realNetwork.networkHost = "https://members.example.com";
    cases.push_back({"one real host", realNetwork, 50000});
    auto otherMachine = loopbackDefaults();
    otherMachine.adsHost = "http://127.0.0.2:47804";
    cases.push_back({"another loopback address", otherMachine, 50000});
    auto swapped = loopbackDefaults();
    std::swap(swapped.companyHost, swapped.radioHost);
    cases.push_back({"default ports in another order", swapped, 50000});
    auto withPath = loopbackDefaults();
    withPath.radioHost += "/radio";
    cases.push_back({"a default host with a path", withPath, 50000});
    // Five ports are needed, and 65532 + 4 = 65536 is one past the highest port, 65535.
    cases.push_back({"range past the last port", loopbackDefaults(), 65532});
    cases.push_back({"port zero", loopbackDefaults(), 0});
    for (const auto& c : cases) {
        EXPECT_FALSE(net::LoopbackHostPorts::move(c.hosts, c.basePort)) << c.what;
    }
}

TEST(LoopbackHostPortsTest, onlyUrlsOnDefaultPortsMove) {
    struct Case {
        std::string url;
        std::string moved;
    };
    // The port must match whole: 478031 begins with the digits of 47803 but stays as it is, and
    // 47806 is just past the last default. A URL may end right after its port, as the third case
    // does.
    const std::vector<Case> cases = {
        {"http://127.0.0.1:47803/push", "http://127.0.0.1:50002/push"},
        {"http://127.0.0.1:47803/collect", "http://127.0.0.1:50002/collect"},
        {"http://127.0.0.1:47801", "http://127.0.0.1:50000"},
        {"http://127.0.0.1:478031/push", "http://127.0.0.1:478031/push"},
        {"http://127.0.0.1:47806/push", "http://127.0.0.1:47806/push"},
        {"https://collector.example.com/collect", "https://collector.example.com/collect"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::LoopbackHostPorts::moveUrl(c.url, 50000), c.moved) << c.url;
    }
}

} // namespace
