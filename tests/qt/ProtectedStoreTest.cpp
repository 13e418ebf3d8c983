/*
 * Checks a key-value store that is sealed in one file: values must come back after reopening, and
 * the file must show neither names nor values. Each test has its own temporary folder, and key()
 * takes the key from that folder, so stores opened one after another in a test share both file and
 * key. Reopening means letting one store go out of scope and building another on the same path, so
 * what is read then comes from disk. The recording log is the second witness: it stays empty for a
 * healthy file and gets one line for a damaged one or one under another key.
 */
#include "qt/ProtectedStore.h"

#include "QtTestSupport.h"
#include "identity/LocalStore.h"
#include "platform/fake/Recorders.h"
#include "qt/AtomicFile.h"
#include "qt/PlainStore.h"
#include "qt/StoreKeyProvider.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using qtplatform::ProtectedStore;
using qtplatform::StoreKey;
using qtplatform::StoreKeyProvider;

class ProtectedStoreTest : public ::testing::Test {
protected:
    // The false leaves the keychain out, so the key comes from the key file in dir. Later calls in
    // the same test give the same bytes, which is what lets a second store open what the first one
    // sealed.
    StoreKey key() { return StoreKeyProvider::obtain({dir.path(), false}, log); }
    std::string storeFile() const { return dir.file("protected.store"); }

    // Google Test builds a new fixture for each test, so no key file or store file carries over
    // from one test to the next.
    qttest::TempDir dir;
    fake::RecordingLog log;
};

TEST_F(ProtectedStoreTest, valuesSurviveReopeningAndAreNotInTheFileInClear) {
    {
        ProtectedStore store(storeFile(), key(), log);
        EXPECT_FALSE(store.read("googleID"));
        EXPECT_TRUE(store.write("googleID", "fan@example.com*pa*ss*demo01"));
        // The length is given because a plain C string would end at the NUL after five bytes. The
        // value is 5 + 1 + 3 + 1 = 10 bytes, and a value must survive with NUL and non-ASCII bytes
        // in it.
        EXPECT_TRUE(store.write("other", std::string("bytes\0and\xff", 10)));
        EXPECT_TRUE(store.write("gone", "x"));
        EXPECT_TRUE(store.remove("gone"));
        // Removing a name that was never there counts as success, so callers need not look first.
        EXPECT_TRUE(store.remove("never-written"));
    }
    // The first store went out of scope above, so nothing read here can come from its memory.
    ProtectedStore reopened(storeFile(), key(), log);
    EXPECT_EQ(reopened.read("googleID"), "fan@example.com*pa*ss*demo01");
    EXPECT_EQ(reopened.read("other"), std::string("bytes\0and\xff", 10));
    EXPECT_FALSE(reopened.read("gone"));

    const auto raw = qtplatform::AtomicFile::read(storeFile());
    ASSERT_TRUE(raw);
    // Neither the value nor its name may be legible, so the names are sealed along with the
    // values.
    EXPECT_EQ(raw->find("fan@example.com"), std::string::npos);
    EXPECT_EQ(raw->find("googleID"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(storeFile().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds. Only the owner may read or write
    // the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(log.lines().empty()) << log.all();
}

// A store whose key comes late asks for it once, at open() or at the first read or write if sooner; what
// waited for it runs at open(), and a write before then keeps every value the file held (a saved login).
TEST_F(ProtectedStoreTest, aStoreOpenedLateAsksForItsKeyOnceAndLosesNothing) {
    // Obtained once up front, so that the counter below sees only the store's own requests for it.
    const StoreKey k = key();
    {
        ProtectedStore earlier(storeFile(), k, log);
        ASSERT_TRUE(earlier.write("googleID", "fan@example.com*pw*demo01"));
    }
    // The order matters: the first pass only reads, the second writes "other", and the check after
    // the loop looks for that value in the file.
    for (const bool writeFirst : {false, true}) {
        SCOPED_TRACE(writeFirst ? "written before open()" : "opened by open()");
        int keysAsked = 0;
        ProtectedStore store(
            storeFile(),
            [&] {
                ++keysAsked;
                return k;
            },
            log);
        int ran = 0;
        store.whenOpen([&] { ++ran; });
        // Neither building the store nor adding a waiter may ask for the key.
        EXPECT_EQ(keysAsked, 0);
        EXPECT_FALSE(store.isOpen());
        if (writeFirst) {
            // This write needs the key early. It must also take in what the file already holds
            // before replacing it, or the read of "googleID" further down would find nothing.
            EXPECT_TRUE(store.write("other", "value"));
            EXPECT_EQ(keysAsked, 1);
            EXPECT_EQ(ran, 0) << "waiters run at open()";
        }
        store.open();
        // The second call must change nothing: the key is not asked for again and the waiter does
        // not run twice.
        store.open();
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(keysAsked, 1);
        EXPECT_EQ(store.read("googleID"), "fan@example.com*pw*demo01");
        store.whenOpen([&] { ++ran; });
        EXPECT_EQ(ran, 2) << "once open, at once";
    }
    EXPECT_EQ(ProtectedStore(storeFile(), k, log).read("other"), "value");
}

TEST_F(ProtectedStoreTest, everyWriteUsesAFreshNonce) {
    const StoreKey k = key();
    // Both calls seal the same map under the same key, so only something fresh in each call can
    // make the results differ.
    EXPECT_NE(ProtectedStore::seal({{"a", "1"}}, k), ProtectedStore::seal({{"a", "1"}}, k));
}

TEST_F(ProtectedStoreTest, aDamagedFileReadsAsAbsentWithOneLogLineAndNoValue) {
    {
        ProtectedStore store(storeFile(), key(), log);
        ASSERT_TRUE(store.write("googleID", "fan@example.com*secret*demo01"));
    }
    // The bytes of a healthy file, from which the damaged variants are made.
    const std::string good = *qtplatform::AtomicFile::read(storeFile());
    struct Case {
        std::string what;
        std::string bytes;
    };
    std::string flipped = good;
    // XOR with 0x01 changes exactly one bit, near the end of the file. Even so small a change must
    // make the whole file count as absent.
    flipped[flipped.size() - 3] = static_cast<char>(flipped[flipped.size() - 3] ^ 0x01);
    std::string nonceFlipped = good;
    nonceFlipped[6] = static_cast<char>(nonceFlipped[6] ^ 0x80);
    const std::vector<Case> cases = {
        {"one bit of the sealed data flipped", flipped}, {"nonce changed", nonceFlipped},
        {"cut short", good.substr(0, good.size() / 2)},  {"empty", ""},
        {"plain text", "googleID=fan@example.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(qtplatform::AtomicFile::write(storeFile(), c.bytes, 0600));
        // A log for each case, so that the count of one line is not blurred by the cases before.
        fake::RecordingLog fresh;
        ProtectedStore store(storeFile(), key(), fresh);
        EXPECT_FALSE(store.read("googleID"));
        ASSERT_EQ(fresh.lines().size(), 1u) << fresh.all();
        EXPECT_EQ(fresh.lines()[0].category, "storage");
        // The log line may say that the file is bad but must not carry any of the password.
        EXPECT_EQ(fresh.all().find("secret"), std::string::npos);
        // The next write replaces the damaged file with a good one.
        EXPECT_TRUE(store.write("googleID", "new"));
        EXPECT_EQ(ProtectedStore(storeFile(), key(), fresh).read("googleID"), "new");
    }
}

TEST_F(ProtectedStoreTest, aFileSealedUnderAnotherKeyReadsAsAbsent) {
    {
        // A random key stands for another installation's: the file itself is intact, yet key()
        // cannot open it.
        ProtectedStore store(storeFile(), StoreKey::random(), log);
        ASSERT_TRUE(store.write("googleID", "value"));
    }
    ProtectedStore store(storeFile(), key(), log);
    EXPECT_FALSE(store.read("googleID"));
    // Both stores and key() write to this log, so the one line is the total for the whole test.
    EXPECT_EQ(log.lines().size(), 1u) << log.all();
}

TEST_F(ProtectedStoreTest, theKeyFileIsPrivateAndKeepsItsKey) {
    const StoreKey first = key();
    const StoreKey second = key();
    EXPECT_EQ(first.bytes(), second.bytes());
    struct stat info {};
    ASSERT_EQ(::stat(dir.file(StoreKeyProvider::kKeyFileName).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The file is exactly as long as the key, with nothing added before or after it.
    EXPECT_EQ(info.st_size, static_cast<off_t>(StoreKey::kSize));
}

TEST_F(ProtectedStoreTest, withoutAKeychainTheKeyFallsBackToTheKeyFile) {
    // The tests run without a session bus: the keychain answers OtherError, which counts as no keychain.
    const StoreKey viaKeychain = StoreKeyProvider::obtain({dir.path(), true}, log);
    EXPECT_TRUE(log.contains("no keychain")) << log.all();
    // key() skips the keychain and goes to the key file, so equal bytes show that the fallback
    // used that same file.
    EXPECT_EQ(viaKeychain.bytes(), key().bytes());
}

TEST_F(ProtectedStoreTest, aWriterKilledMidWriteLeavesTheOldOrTheNewValueNeverGarbage) {
    // 256 KiB make each write long enough for a kill to land inside it. The helper has to write
    // the same padding, since the value is compared with it below.
    const std::string padding(256 * 1024, 'p');
    // The kills come 30, 47, 64 and 81 ms after the writer's first output. The folder lives
    // through all rounds, so a later writer starts from what the killed one left.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execl(STORE_WRITER_HELPER_PATH, STORE_WRITER_HELPER_PATH, dir.path().c_str(), nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        // The parent has closed its own write end, so the poll wakes either for output or because
        // the child's end has closed.
        pollfd ready{out[0], POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 10000), 1) << "the writer did not start";
        // Let it get into its stride; each round kills at another point of a write.
        ::usleep(static_cast<useconds_t>(30000 + round * 17000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(out[0]);
        // A helper that could not be run exits with 127 and also ends the poll above. Only here
        // does that show, because such a child was not ended by the signal.
        ASSERT_TRUE(WIFSIGNALED(status));

        fake::RecordingLog afterCrash;
        ProtectedStore store(storeFile(), key(), afterCrash);
        const auto value = store.read("googleID");
        ASSERT_TRUE(value) << afterCrash.all();
        const auto bar = value->find('|');
        ASSERT_NE(bar, std::string::npos);
        EXPECT_EQ(value->compare(0, 6, "value-"), 0);
        // Comparing all of the padding catches a value that was cut short or mixed from two
        // writes.
        EXPECT_EQ(value->substr(bar + 1), padding);
        EXPECT_TRUE(afterCrash.lines().empty()) << afterCrash.all();
    }
}

TEST_F(ProtectedStoreTest, aCredentialLeftInThePlainStoreMovesIntoTheProtectedOne) {
    const std::string plainFile = dir.file("test.ini");
    {
        qtplatform::PlainStore plain(plainFile);
        ASSERT_TRUE(plain.write("googleID", "fan@example.com*demo-pass*demo01"));
    }
    {
        ProtectedStore protectedStore(storeFile(), key(), log);
        qtplatform::PlainStore plain(plainFile);
        identity::LocalStore local(protectedStore, plain, log);
        EXPECT_EQ(local.credential().text(), "fan@example.com*demo-pass*demo01");
    }
    // Both stores are opened anew, so the checks see what the move left on disk.
    ProtectedStore protectedStore(storeFile(), key(), log);
    qtplatform::PlainStore plain(plainFile);
    EXPECT_EQ(protectedStore.read("googleID"), "fan@example.com*demo-pass*demo01");
    EXPECT_FALSE(plain.read("googleID"));
    // The raw text is searched as well, because a name that reads as absent could still have its
    // value lying in the file.
    std::ifstream ini(plainFile);
    const std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("demo-pass"), std::string::npos) << "the password stayed in the plain file";
}

TEST_F(ProtectedStoreTest, aPlainCopyBesideTheProtectedCredentialLeavesTheIniFile) {
    const std::string plainFile = dir.file("test.ini");
    {
        // Here the credential is already in both stores, so nothing has to move; the plain copy
        // must still be removed.
        ProtectedStore protectedStore(storeFile(), key(), log);
        ASSERT_TRUE(protectedStore.write("googleID", "fan@example.com*demo-pass*demo01"));
        qtplatform::PlainStore plain(plainFile);
        ASSERT_TRUE(plain.write("googleID", "fan@example.com*demo-pass*demo01"));
    }
    {
        ProtectedStore protectedStore(storeFile(), key(), log);
        qtplatform::PlainStore plain(plainFile);
        identity::LocalStore local(protectedStore, plain, log);
        EXPECT_EQ(local.credential().text(), "fan@example.com*demo-pass*demo01");
    }
    std::ifstream ini(plainFile);
    const std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("demo-pass"), std::string::npos) << "the password stayed in the plain file: " << text;
}

} // namespace
