/*
 * Checks where the store key ends up by running the probe helper in child processes and comparing
 * the line each run prints. Runs within a test share nothing but the two temporary folders, so a
 * key that reappears must have been read back from one of them. Equal lines mean the same place
 * and the same fingerprint.
 */
#include "QtTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Runs the probe helper and returns what it printed. With a keychain, the helper runs inside a private D-Bus
// session with an unlocked keyring of its own, under a throw-away HOME: never the user's keychain.
std::string probe(const std::string& home, const std::string& dataDir, bool withKeychain) {
    const std::string helper = KEYCHAIN_PROBE_HELPER_PATH;
    std::string command = "env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY HOME='" + home + "' XDG_RUNTIME_DIR='" +
                          home + "/run' XDG_DATA_HOME='" + home + "/data' ";
    if (withKeychain) {
        // The daemon has to be unlocked on the session's bus before the helper starts. Each run
        // pipes in the same password, so a later session can open the keyring an earlier one left
        // under the home folder.
        command += "timeout 60 dbus-run-session -- sh -c \"printf secret | gnome-keyring-daemon --unlock "
                   "--components=secrets >/dev/null 2>&1; exec '" +
                   helper + "' '" + dataDir + "'\"";
    } else {
        command += "timeout 60 '" + helper + "' '" + dataDir + "'";
    }
    // A helper that fails to start leaves an empty string, which the callers' prefix checks
    // reject.
    command += " 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) {
            out += buffer.data();
        }
        ::pclose(pipe);
    }
    return out;
}

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system(
                "command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null") !=
            0) {
            GTEST_SKIP() << "dbus-run-session and gnome-keyring-daemon are needed (scripts/packages.txt "
                            "installs them)";
        }
        std::filesystem::create_directories(home.path() + "/run");
        // A runtime directory is expected to be accessible to its owner alone.
        std::filesystem::permissions(home.path() + "/run", std::filesystem::perms::owner_all);
    }
    qttest::TempDir home;
    qttest::TempDir data;
};

TEST_F(KeychainTest, keyLivesInTheKeychainWhenOneAnswersAndStaysTheSame) {
    const std::string first = probe(home.path(), data.path(), true);
    ASSERT_EQ(first.rfind("file=0 key=", 0), 0u) << first;
    EXPECT_EQ(probe(home.path(), data.path(), true), first) << "the next start finds the same key";
}

TEST_F(KeychainTest, keyFileMovesIntoTheKeychainOnceOneAnswers) {
    const std::string withoutKeychain = probe(home.path(), data.path(), false);
    ASSERT_EQ(withoutKeychain.rfind("file=1 key=", 0), 0u) << withoutKeychain;
    const std::string withKeychain = probe(home.path(), data.path(), true);
    // Dropping the six characters of "file=1" keeps the rest, newline included: "file=1 key=ab12"
    // must become "file=0 key=ab12".
    EXPECT_EQ(withKeychain, "file=0" + withoutKeychain.substr(6)) << "same key, no key file left";
}

} // namespace
