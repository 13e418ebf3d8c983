/*
 * Decodes the body of an RTMP message into the command's name and the code of its info object,
 * both copied out as strings before the decoded values are freed.
 */
#include "qt/RtmpCommand.h"

#include <librtmp/amf.h>

#include <climits>

namespace qtplatform {
namespace {

std::string text(const AVal& value) {
    return value.av_val ? std::string(value.av_val, static_cast<std::size_t>(value.av_len)) : std::string();
}

} // namespace

std::optional<RtmpCommand> readRtmpCommand(std::uint8_t packetType, const char* body, std::size_t size) {
    if (packetType == kRtmpPacketFlexMessage) {
        if (size == 0) {
            return std::nullopt;
        }
        ++body; // an AMF3 message whose first byte marks AMF0 values after it
        --size;
    }
    // A Flex body of one byte is empty by now, hence the second zero check; AMF_Decode takes an
    // int length, and 0x02 marks the AMF0 string a command starts with.
    if (size == 0 || size > INT_MAX || body[0] != 0x02) {
        return std::nullopt;
    }
    AMFObject object;
    if (AMF_Decode(&object, body, static_cast<int>(size), FALSE) < 0) {
        AMF_Reset(&object); // a decode that fails part-way keeps the values read before the fault
        return std::nullopt;
    }
    RtmpCommand command;
    AVal method{};
    AMFProp_GetString(AMF_GetProp(&object, nullptr, 0), &method);
    command.method = text(method);
    AMFObjectProperty* infoProperty = AMF_GetProp(&object, nullptr, 3);
    if (infoProperty && AMFProp_GetType(infoProperty) == AMF_OBJECT) {
        AMFObject info;
        // A shallow copy: info shares its properties with object, so only object is reset, and
        // only once the code is copied.
        AMFProp_GetObject(infoProperty, &info);
        char codeKey[] = "code";
        AVal codeName{codeKey, 4};
        AVal code{};
        AMFProp_GetString(AMF_GetProp(&info, &codeName, -1), &code);
        command.code = text(code);
    }
    AMF_Reset(&object);
    return command;
}

} // namespace qtplatform
