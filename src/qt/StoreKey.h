#pragma once

#include <array>
#include <cstddef>

namespace qtplatform {

// The secret key of the protected store. Wiped from memory when it goes.
class StoreKey {
public:
    static constexpr std::size_t kSize = 32;
    using Bytes = std::array<unsigned char, kSize>;

    StoreKey();
    explicit StoreKey(const Bytes& bytes);
    StoreKey(const StoreKey& other);
    StoreKey& operator=(const StoreKey& other);
    ~StoreKey();

    static StoreKey random();
    const unsigned char* data() const { return m_bytes.data(); }
    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes{};
};

} // namespace qtplatform
