#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qtplatform {

constexpr std::uint8_t kRtmpPacketFlexMessage = 0x11;
constexpr std::uint8_t kRtmpPacketInvoke = 0x14;

// A command packet read as method name and, where its fourth value is an info object, the object's code.
struct RtmpCommand {
    std::string method;
    std::string code;
};

// Decodes the AMF0 values of a command packet's body (after the AMF3 marker byte of a flex message). A body
// that does not start with the method's string, or does not decode, gives nothing. Reads no byte past
// `size`.
std::optional<RtmpCommand> readRtmpCommand(std::uint8_t packetType, const char* body, std::size_t size);

} // namespace qtplatform
