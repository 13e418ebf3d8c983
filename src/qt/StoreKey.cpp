/*
 * Makes, copies and wipes the store's key bytes.
 */
#include "qt/StoreKey.h"

#include <sodium.h>

#include <cstdlib>

namespace qtplatform {

StoreKey::StoreKey() = default;

StoreKey::StoreKey(const Bytes& bytes) : m_bytes(bytes) {}

StoreKey::StoreKey(const StoreKey& other) = default;

StoreKey& StoreKey::operator=(const StoreKey& other) = default;

StoreKey::~StoreKey() {
    // sodium_memzero is not optimised away, as a plain memset before destruction may be.
    sodium_memzero(m_bytes.data(), m_bytes.size());
}

StoreKey StoreKey::random() {
    // A negative result means failure; 1 means already initialised.
    if (sodium_init() < 0) {
        std::abort();
    }
    Bytes bytes;
    randombytes_buf(bytes.data(), bytes.size());
    StoreKey key(bytes);
    sodium_memzero(bytes.data(), bytes.size());
    return key;
}

} // namespace qtplatform
