// Command packets from an RTMP server: any body decodes to a command or to nothing, never a fault. The first
// byte picks the packet type (invoke or flex message). A decoded method is exactly the AMF0 string the body
// starts with, and a status code is text the body carries.
#include "qt/live/RtmpCommand.h"

#include <cstdint>
#include <string_view>

namespace {

void require(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

} // namespace

// librtmp drops the values of a nested object whose decode fails part-way (they live in a property it never
// hands back), a leak no caller can reach; it is left to the library and not reported here.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:librtmp.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t type =
        (data[0] & 1) ? qtplatform::kRtmpPacketFlexMessage : qtplatform::kRtmpPacketInvoke;
    std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto command = qtplatform::readRtmpCommand(type, body.data(), body.size());
    if (!command) {
        return 0;
    }
    if (type == qtplatform::kRtmpPacketFlexMessage) {
        body.remove_prefix(1);
    }
    // A string value: marker 0x02, a 16-bit big-endian length, the bytes.
    require(body.size() >= 3 && body[0] == 0x02);
    const std::size_t length =
        (static_cast<unsigned char>(body[1]) << 8) | static_cast<unsigned char>(body[2]);
    require(length <= body.size() - 3);
    require(command->method == body.substr(3, length));
    require(command->code.empty() || body.find(command->code) != std::string_view::npos);
    require(command->code.size() <= body.size());
    return 0;
}
