/*
 * Checks how a member's credential is stored, moved between stores, put into links and replaced at
 * logout, and how the app profile and the shared values are read. The fixture's tests run one
 * LocalStore over two in-memory stores, a protected and a plain one. Requests go through a
 * ServiceClient into a fake HTTP layer, where they wait until the test answers or fails them by
 * path. The outcome is then read back through the store or from the recorded requests.
 */
#include "identity/AppProfile.h"
#include "identity/LocalStore.h"
#include "identity/Logout.h"
#include "identity/MemberLink.h"
#include "identity/SharedValues.h"
#include "platform/fake/FakeHttp.h"
#include "platform/fake/MemoryStore.h"
#include "platform/fake/Recorders.h"

#include <gtest/gtest.h>

namespace {

using identity::MemberCredential;

// The client and the store take the members above them as constructor arguments, and C++ builds
// members in declaration order, so these two have to stay last.
class IdentityTest : public ::testing::Test {
protected:
    fake::MemoryStore protectedStore;
    fake::MemoryStore plainStore;
    fake::RecordingLog log;
    fake::FakeHttp http;
    net::HostBaseUrls hosts{"http://apps.test", "http://company.test", "http://network.test",
                            "http://ads.test", "http://radio.test"};
    net::ServiceClient client{http, log, hosts};
    identity::LocalStore store{protectedStore, plainStore, log};
};

TEST_F(IdentityTest, credentialStatesFromWhatIsStored) {
    EXPECT_EQ(store.credential().state(), MemberCredential::State::None);
    store.storeCredential("");
    EXPECT_EQ(store.credential().state(), MemberCredential::State::None);
    // "0" is what a confirmed logout leaves behind, and it must stay distinct from a store with no
    // credential: LoggedOut here, None above.
    store.storeCredential("0");
    EXPECT_EQ(store.credential().state(), MemberCredential::State::LoggedOut);
    // The parts are joined with '*' and nothing is escaped, so this value holds three stars for
    // three parts; code that splits at every star would cut the password in two.
    const auto value = MemberCredential::compose("fan@example.com", "pa*ss", "demo01");
    EXPECT_EQ(value, "fan@example.com*pa*ss*demo01") << "a '*' in the password stays as typed";
    store.storeCredential(value);
    EXPECT_TRUE(store.credential().isMember());
    EXPECT_EQ(store.credential().text(), value);
}

TEST_F(IdentityTest, credentialOnlyInThePlainStoreIsReadAndMovedIntoTheProtectedOne) {
    plainStore.write("googleID", "old@example.com*pw*demo01");
    EXPECT_EQ(store.credential().text(), "old@example.com*pw*demo01");
    EXPECT_EQ(protectedStore.read("googleID"), "old@example.com*pw*demo01");
    EXPECT_FALSE(plainStore.read("googleID"));
    // The plain copy is gone by now, so this second read has to come from the protected store.
    EXPECT_EQ(store.credential().text(), "old@example.com*pw*demo01");
}

// A move cut short between its write and its remove, or an earlier installation run again, leaves the plain
// copy beside the protected value; the protected one is read and the clear-text copy goes.
TEST_F(IdentityTest, aPlainCopyBesideTheProtectedCredentialIsRemovedOnReading) {
    struct Case {
        const char* plain;
        const char* protectedValue;
    };
    // The plain copy is in turn equal, different, and left over beside a logout. In the last case
    // the stale credential must not log the member in again.
    for (const Case& c : {Case{"fan@example.com*pw*demo01", "fan@example.com*pw*demo01"},
                          Case{"old@example.com*old-pw*demo01", "fan@example.com*pw*demo01"},
                          Case{"old@example.com*old-pw*demo01", "0"}}) {
        SCOPED_TRACE(c.protectedValue);
        plainStore.write("googleID", c.plain);
        protectedStore.write("googleID", c.protectedValue);
        EXPECT_EQ(store.credential().text(), c.protectedValue);
        EXPECT_FALSE(plainStore.read("googleID"));
        EXPECT_EQ(protectedStore.read("googleID"), c.protectedValue);
    }
}

TEST_F(IdentityTest, credentialStaysInThePlainStoreWhenTheProtectedOneCannotTakeIt) {
    plainStore.write("googleID", "old@example.com*pw*demo01");
    protectedStore.failWrites(true);
    // The plain copy may be removed only after the protected write has succeeded; removing it
    // first would lose the credential here.
    EXPECT_EQ(store.credential().text(), "old@example.com*pw*demo01");
    EXPECT_EQ(plainStore.read("googleID"), "old@example.com*pw*demo01") << "nothing is lost";
    EXPECT_FALSE(store.storeCredential("new@example.com*pw*demo01"));
    EXPECT_EQ(plainStore.read("googleID"), "old@example.com*pw*demo01") << "never written in clear text";
}

TEST_F(IdentityTest, logoutStoresZeroOnlyOnSuccess) {
    store.storeCredential("fan@example.com*pw*demo01");
    // The match is exact: the second reply has the right value under another key, the third
    // differs by one capital letter. The member stays logged in each time, so the next pass starts
    // from the same state.
    for (const char* reply : {"replyMsg=failed", "other=success", "replyMsg=Success"}) {
        identity::Logout::send(client, store);
        EXPECT_EQ(http.sent().back().field("post_code"), "log_out");
        EXPECT_EQ(http.sent().back().fields.size(), 1u) << "the logout names no member";
        http.respondTo("/logout_app.php", reply);
        EXPECT_TRUE(store.credential().isMember()) << reply;
    }
    identity::Logout::send(client, store);
    http.failTo("/logout_app.php");
    EXPECT_TRUE(store.credential().isMember());
    identity::Logout::send(client, store);
    http.respondTo("/logout_app.php", "replyMsg=success");
    EXPECT_EQ(store.credential().state(), MemberCredential::State::LoggedOut);
}

TEST_F(IdentityTest, memberLinksCarryTheCredentialAsStoredWhenBuilt) {
    store.storeCredential("fan@example.com*p&ss*demo01");
    // Stars between the four parts stay literal while the credential's own become %2A, which keeps
    // the separators recognisable. The third argument, "live", goes to the end of the link.
    EXPECT_EQ(
        identity::MemberLink::page(hosts, store.credential().text(), "live", "Nova Lark", "demo01"),
        "http://network.test/out_login.php?mem=fan%40example.com%2Ap%26ss%2Ademo01*Nova%20Lark*demo01*live");
    identity::Logout::send(client, store);
    http.respondTo("/logout_app.php", "replyMsg=success");
    EXPECT_EQ(identity::MemberLink::merchForm(hosts, store.credential().text()),
              "http://network.test/out_login_merch.php?mem=0*merch");
}

TEST_F(IdentityTest, appProfileCountsOnlyWhenReady) {
    int received = 0;
    identity::AppProfile profile;
    auto fetch = [&] {
        identity::AppProfile::fetch(client, [&](const identity::AppProfile& p) {
            ++received;
            // The profile is copied out because the callback receives it as a reference.
            profile = p;
        });
    };
    fetch();
    EXPECT_EQ(http.sent().back().fields, (std::map<std::string, std::string>{{"parse_var", "swfff"}}));
    http.respondTo("/get_swf.php", "ads_flash=no&artname=X");
    // A reply that is not ready does not reach the callback at all, even though it carries an
    // artname.
    EXPECT_EQ(received, 0);
    fetch();
    http.respondTo("/get_swf.php",
                   "ads_flash=ready&art_otherid=other7&artname=Nova+Lark&album_appname=Paper+"
                   "Moons&sub_email=sub%40example.com&theserver=rtmp%3A%2F%2F127.0.0.1%2Flive");
    // One call after two fetches shows that the refused one was not delivered late. The values
    // below come out form-decoded: '+' turns into a space and %40 into '@'.
    ASSERT_EQ(received, 1);
    EXPECT_EQ(profile.artOtherId, "other7");
    EXPECT_EQ(profile.artName, "Nova Lark");
    EXPECT_EQ(profile.albumAppName, "Paper Moons");
    EXPECT_EQ(profile.subEmail, "sub@example.com");
    EXPECT_EQ(profile.theServer, "rtmp://127.0.0.1/live");
}

// Shared values are named only by the constants of SharedKeys.h: a name spelt out as text does not compile.
template <class Key>
concept NamesASharedValue = requires(identity::SharedValues values, Key key) {
    // Only the validity of this call is tested. An overload of get or an implicit key conversion
    // that accepted text would break the build at the negative assertions below.
    values.get(key);
};
static_assert(NamesASharedValue<identity::SharedKey>);
static_assert(!NamesASharedValue<const char*>);
static_assert(!NamesASharedValue<std::string>);

TEST(SharedValuesTest, aValueNeverWrittenReadsEmpty) {
    identity::SharedValues values;
    EXPECT_EQ(values.get(identity::keys::GlobalUsername3_A), "");
    values.set(identity::keys::GlobalUsername3_A, "demo01");
    values.set(identity::keys::GlobalUsername3_A, "demo02");
    EXPECT_EQ(values.get(identity::keys::GlobalUsername3_A), "demo02");
}

} // namespace
