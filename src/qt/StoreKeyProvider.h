#pragma once

#include "platform/DebugLog.h"
#include "qt/StoreKey.h"

#include <string>

namespace qtplatform {

// Finds or makes the protected store's key at startup.
//
// The key lives in the system keychain when one answers: a keychain that reports OtherError (no D-Bus
// session), NoBackendAvailable or refuses access counts as none, and so does one that does not answer within
// kKeychainWaitMs. Without a keychain the key lives in a file of the data folder that only the user may read
// (0600), created atomically so that two instances starting together agree on one key. A key file left from a
// run without a keychain moves into the keychain once one answers.
//
// Each data folder has its own keychain entry, so --data-dir runs never share a key.
class StoreKeyProvider {
public:
    static constexpr int kKeychainWaitMs = 3000;
    static constexpr const char* kKeyFileName = "store.key";

    struct Options {
        std::string dataDir;
        bool useKeychain = true;
    };

    static StoreKey obtain(const Options& options, platform::DebugLog& log);
};

} // namespace qtplatform
