#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// A small persistent key/value store of texts.
//
// Contract:
// - Calls are synchronous, on the event thread.
// - read() gives the value last written, or nothing when the key was never written or was removed. A store
//   whose backing file cannot be read or decoded reads as empty (the platform logs why once).
// - write() either replaces the value completely or leaves the old one: a crash or power loss during a write
//   never leaves a half-written value. It returns false when the value could not be kept.
// - A store may open late (its key comes from the desktop's keychain): whenOpen() runs `then` once it is
// open,
//   at once when it already is. A call before then opens it first and waits, so nothing read or written is
//   ever lost; whenOpen() lets a screen wait without holding the event thread.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual void whenOpen(std::function<void()> then) { then(); }
    virtual std::optional<std::string> read(const std::string& key) = 0;
    virtual bool write(const std::string& key, const std::string& value) = 0;
    virtual bool remove(const std::string& key) = 0;
};

} // namespace platform
