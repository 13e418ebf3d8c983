#include "qt/live/RtmpCommand.h"

#include <librtmp/amf.h>

#include <climits>

namespace qtplatform {
namespace {

std::string text(const AVal& value) {
    return value.av_val ? std::string(value.av_val, static_cast<std::size_t>(value.av_len)) : std::string();
}

// AMF0 value markers.
enum Marker : std::uint8_t {
    kNumber = 0x00,
    kBoolean = 0x01,
    kString = 0x02,
    kObject = 0x03,
    kNull = 0x05,
    kUndefined = 0x06,
    kEcmaArray = 0x08,
    kObjectEnd = 0x09,
    kStrictArray = 0x0a,
    kDate = 0x0b,
    kLongString = 0x0c,
    kUnsupported = 0x0d,
    kXmlDocument = 0x0f,
};

// Walks a body of AMF0 values without decoding them, in one pass, and says whether every value is plain
// AMF0 nested no deeper than kMaxDepth. librtmp's decoder takes seconds over a short body of AMF3 switches
// and recurses once per nesting level, so only bodies that pass this walk reach it. Server commands never
// carry AMF3 values.
class Amf0Walk {
public:
    static constexpr int kMaxDepth = 16;

    Amf0Walk(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}

    bool wholeBody() {
        while (m_at < m_size) {
            if (!value(0)) {
                return false;
            }
        }
        return true;
    }

private:
    bool value(int depth) {
        if (depth > kMaxDepth || !has(1)) {
            return false;
        }
        switch (m_data[m_at++]) {
        case kNumber:
            return skip(8);
        case kBoolean:
            return skip(1);
        case kString:
            return has(2) && skip(2 + bigEndian(2));
        case kLongString:
        case kXmlDocument:
            return has(4) && skip(4 + bigEndian(4));
        case kNull:
        case kUndefined:
        case kUnsupported:
            return true;
        case kDate:
            return skip(10);
        case kObject:
            return properties(depth);
        case kEcmaArray:
            return skip(4) && properties(depth);
        case kStrictArray: {
            if (!has(4)) {
                return false;
            }
            const std::size_t count = bigEndian(4);
            m_at += 4;
            for (std::size_t i = 0; i < count; ++i) { // each value takes a byte, so the body bounds this
                if (!value(depth + 1)) {
                    return false;
                }
            }
            return true;
        }
        default:
            return false; // AMF3 switch, reference and typed object (librtmp decodes neither), movie clip,
                          // record set
        }
    }

    // Named values up to the end marker: an empty name followed by kObjectEnd.
    bool properties(int depth) {
        while (true) {
            if (!has(2)) {
                return false;
            }
            const std::size_t nameLength = bigEndian(2);
            m_at += 2;
            if (nameLength == 0 && has(1) && m_data[m_at] == kObjectEnd) {
                ++m_at;
                return true;
            }
            if (!skip(nameLength) || !value(depth + 1)) {
                return false;
            }
        }
    }

    bool has(std::size_t count) const { return m_size - m_at >= count; }

    bool skip(std::size_t count) {
        if (!has(count)) {
            return false;
        }
        m_at += count;
        return true;
    }

    std::size_t bigEndian(std::size_t bytes) const {
        std::size_t number = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            number = (number << 8) | m_data[m_at + i];
        }
        return number;
    }

    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

} // namespace

std::optional<RtmpCommand> readRtmpCommand(std::uint8_t packetType, const char* body, std::size_t size) {
    if (packetType == kRtmpPacketFlexMessage) {
        if (size == 0) {
            return std::nullopt;
        }
        ++body; // an AMF3 message whose first byte marks AMF0 values after it
        --size;
    }
    if (size == 0 || size > INT_MAX || body[0] != kString ||
        !Amf0Walk(reinterpret_cast<const unsigned char*>(body), size).wholeBody()) {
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
