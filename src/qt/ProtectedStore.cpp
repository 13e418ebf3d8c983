/*
 * Keeps a map of strings in memory and mirrors it to one encrypted file. Reads are answered from
 * the map, while a write or removal seals a changed copy of the whole map, saves it and only then
 * adopts the copy, so a failed save leaves the old entries in place. Both constructors lead to
 * load(): one at once with the key it was given, the other through ensureOpen() when the key is
 * first needed.
 */
#include "qt/ProtectedStore.h"

#include "qt/AtomicFile.h"

#include <sodium.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace qtplatform {

namespace {

// File: magic, nonce, then the sealed entries (MAC first). Entries: a magic, then for each entry the key's
// and the value's length (4 bytes, little-endian) each followed by its bytes.
constexpr char kFileMagic[] = {'A', 'P', 'S', '1'};
constexpr char kEntriesMagic[] = {'K', 'V', '1', '\n'};
constexpr std::size_t kMaxFieldBytes = 64u << 20;

// Low byte first: a length of 300 (0x12C) goes out as the bytes 2C 01 00 00.
void putLength(std::string& out, std::size_t length) {
    const auto n = static_cast<std::uint32_t>(length);
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((n >> shift) & 0xffu));
    }
}

// Reads one length and its bytes, moving `at` past them. `at` must not exceed in.size(), or the
// subtraction would wrap around. Comparing n with what is left, instead of adding it to `at`,
// cannot overflow.
bool takeField(const std::string& in, std::size_t& at, std::string& field) {
    if (in.size() - at < 4) {
        return false;
    }
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) {
        // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended into
        // the higher bits.
        n |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]))
             << (8 * i);
    }
    at += 4;
    if (n > kMaxFieldBytes || in.size() - at < n) {
        return false;
    }
    field.assign(in, at, n);
    at += n;
    return true;
}

std::string encodeEntries(const std::map<std::string, std::string>& entries) {
    std::string out(kEntriesMagic, sizeof kEntriesMagic);
    for (const auto& [key, value] : entries) {
        putLength(out, key.size());
        out += key;
        putLength(out, value.size());
        out += value;
    }
    return out;
}

// Fills a local map first, so `entries` stays untouched when a field is cut short. The magic with
// nothing after it gives an empty map, and a repeated key keeps its last value.
bool decodeEntries(const std::string& in, std::map<std::string, std::string>& entries) {
    if (in.compare(0, sizeof kEntriesMagic, kEntriesMagic, sizeof kEntriesMagic) != 0) {
        return false;
    }
    std::map<std::string, std::string> out;
    std::size_t at = sizeof kEntriesMagic;
    while (at < in.size()) {
        std::string key;
        std::string value;
        if (!takeField(in, at, key) || !takeField(in, at, value)) {
            return false;
        }
        out[std::move(key)] = std::move(value);
    }
    entries = std::move(out);
    return true;
}

// sodium_memzero() is used because a compiler may drop a plain memset on a buffer that is about to
// be freed.
void wipe(std::string& text) {
    if (!text.empty()) {
        sodium_memzero(text.data(), text.size());
    }
}

} // namespace

ProtectedStore::ProtectedStore(std::string filePath, StoreKey key, platform::DebugLog& log)
    : m_filePath(std::move(filePath)), m_key(std::move(key)), m_log(log) {
    load();
}

ProtectedStore::ProtectedStore(std::string filePath, KeySource keySource, platform::DebugLog& log)
    : m_filePath(std::move(filePath)), m_keySource(std::move(keySource)), m_log(log) {}

void ProtectedStore::load() {
    // Has to come before other libsodium calls. It returns 1 when the library is already
    // initialised, so only a negative result is a failure.
    if (sodium_init() < 0) {
        std::abort();
    }
    AtomicFile::removeLeftovers(m_filePath);
    const auto sealed = AtomicFile::read(m_filePath);
    if (!sealed) {
        return;
    }
    if (!open(*sealed, *m_key, m_entries)) {
        m_entries.clear();
        m_log.write("storage", "protected store " + m_filePath +
                                   " cannot be decrypted or read; it reads as empty until the next write");
    }
}

void ProtectedStore::ensureOpen() {
    if (m_key) {
        return;
    }
    // The key is set before load(), which dereferences it. The source is asked once and then
    // released with whatever it captured.
    m_key = m_keySource();
    m_keySource = nullptr;
    load();
}

void ProtectedStore::open() {
    ensureOpen();
    // The list is swapped for an empty one before the loop, so a callback may call whenOpen()
    // itself: it finds nothing waiting and runs at once.
    for (auto& then : std::exchange(m_waiting, {})) {
        then();
    }
}

void ProtectedStore::whenOpen(std::function<void()> then) {
    // An early read or write can set the key while callbacks still wait. A newcomer then queues
    // behind them until open(), which keeps the order of registration.
    if (m_key && m_waiting.empty()) {
        then();
        return;
    }
    m_waiting.push_back(std::move(then));
}

std::string ProtectedStore::seal(const std::map<std::string, std::string>& entries, const StoreKey& key) {
    std::string plain = encodeEntries(entries);
    std::string out(kFileMagic, sizeof kFileMagic);
    unsigned char nonce[crypto_secretbox_NONCEBYTES];
    randombytes_buf(nonce, sizeof nonce);
    out.append(reinterpret_cast<const char*>(nonce), sizeof nonce);
    const std::size_t header = out.size();
    // An empty map encodes to 4 bytes, so its sealed form takes 4 (magic) + 24 (nonce) + 16 (MAC)
    // + 4 = 48 bytes.
    out.resize(header + crypto_secretbox_MACBYTES + plain.size());
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(out.data() + header),
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          key.data());
    wipe(plain);
    return out;
}

bool ProtectedStore::open(const std::string& sealed, const StoreKey& key,
                          std::map<std::string, std::string>& entries) {
    const std::size_t header = sizeof kFileMagic + crypto_secretbox_NONCEBYTES;
    // The length check also guards the subtraction that sizes `plain`, which would wrap around for
    // a shorter input.
    if (sealed.size() < header + crypto_secretbox_MACBYTES ||
        sealed.compare(0, sizeof kFileMagic, kFileMagic, sizeof kFileMagic) != 0) {
        return false;
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data() + sizeof kFileMagic);
    const auto* cipher = reinterpret_cast<const unsigned char*>(sealed.data() + header);
    const std::size_t cipherSize = sealed.size() - header;
    std::string plain(cipherSize - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), cipher, cipherSize, nonce,
                                   key.data()) != 0) {
        return false;
    }
    const bool decoded = decodeEntries(plain, entries);
    wipe(plain);
    return decoded;
}

std::optional<std::string> ProtectedStore::read(const std::string& key) {
    ensureOpen();
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool ProtectedStore::write(const std::string& key, const std::string& value) {
    ensureOpen();
    auto next = m_entries;
    next[key] = value;
    if (!save(next)) {
        return false;
    }
    m_entries = std::move(next);
    return true;
}

bool ProtectedStore::remove(const std::string& key) {
    ensureOpen();
    // Removing an absent key counts as success and leaves the file alone.
    if (m_entries.count(key) == 0) {
        return true;
    }
    auto next = m_entries;
    next.erase(key);
    if (!save(next)) {
        return false;
    }
    m_entries = std::move(next);
    return true;
}

bool ProtectedStore::save(const std::map<std::string, std::string>& entries) {
    std::string error;
    // Mode 0600 lets only the file's owner read or write it.
    if (!AtomicFile::write(m_filePath, seal(entries, *m_key), 0600, AtomicFile::Mode::Replace, &error)) {
        m_log.write("storage", "protected store " + m_filePath + " not written: " + error);
        return false;
    }
    return true;
}

} // namespace qtplatform
