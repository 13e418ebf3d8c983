/*
 * Checks readRtmpCommand against AMF0 bodies built byte by byte. Small helpers each return the
 * bytes of one value as a string, and larger values are made by joining them, so a test can also
 * cut a body short or give it a false count. One test expects the method name and status code
 * back, the other expects refusal of malformed, unsupported or too deeply nested bodies.
 */
#include "qt/live/RtmpCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qtplatform::kRtmpPacketFlexMessage;
using qtplatform::kRtmpPacketInvoke;
using qtplatform::readRtmpCommand;

// AMF0 values as a server writes them.
std::string u16(std::size_t n) {
    // Big-endian, and only the low 16 bits survive: 300 becomes 0x01 0x2c.
    return {static_cast<char>(n >> 8), static_cast<char>(n & 0xff)};
}
std::string u32(std::size_t n) {
    return u16(n >> 16) + u16(n & 0xffff);
}
std::string amfString(const std::string& text) {
    return '\x02' + u16(text.size()) + text;
}
std::string amfNumber() {
    // Built by count, since a "\x00" literal would convert to an empty string. Eight zero bytes
    // are the double 0.0.
    return std::string(1, '\x00') + std::string(8, '\x00');
}
std::string amfNull() {
    return "\x05";
}
std::string property(const std::string& name, const std::string& value) {
    // A property name has a length but no string marker, so amfString would not fit here: "a"
    // gives 00 01 61, then the value.
    return u16(name.size()) + name + value;
}
std::string objectEnd() {
    // The explicit length keeps the leading zero bytes, an empty name before the end marker.
    return std::string("\x00\x00\x09", 3);
}
std::string amfObject(const std::string& properties) {
    return '\x03' + properties + objectEnd();
}

std::string onStatus(const std::string& code) {
    return amfString("onStatus") + amfNumber() + amfNull() +
           amfObject(property("level", amfString("status")) + property("code", amfString(code)) +
                     property("description", amfString("Started playing.")));
}

// An object holding an object, `levels` deep.
std::string nested(int levels) {
    std::string value = amfNull();
    // Wraps from the inside out: 0 levels is a bare null, 2 is an object in an object holding
    // null.
    for (int i = 0; i < levels; ++i) {
        value = amfObject(property("inner", value));
    }
    return value;
}

TEST(RtmpCommandTest, ReadsTheMethodAndTheStatusCode) {
    const std::string body = onStatus("NetStream.Play.Start");
    const auto invoke = readRtmpCommand(kRtmpPacketInvoke, body.data(), body.size());
    ASSERT_TRUE(invoke);
    EXPECT_EQ(invoke->method, "onStatus");
    EXPECT_EQ(invoke->code, "NetStream.Play.Start");

    // A flex message carries one extra byte ahead of the same AMF0 body.
    const std::string flex = '\x00' + body;
    const auto fromFlex = readRtmpCommand(kRtmpPacketFlexMessage, flex.data(), flex.size());
    ASSERT_TRUE(fromFlex);
    EXPECT_EQ(fromFlex->code, "NetStream.Play.Start");

    // Every plain AMF0 kind a server may send passes the walk before the decoder.
    const std::string kinds = amfString("_result") + amfNumber() + std::string("\x01\x01", 2) + "\x06" +
                              '\x0c' + u32(3) + "abc" + '\x0b' + std::string(10, '\x00') + '\x08' + u32(1) +
                              property("a", amfNumber()) + objectEnd() + '\x0a' + u32(2) + amfNull() +
                              amfNull() + '\x0f' + u32(2) + "<a" + "\x0d";
    const auto all = readRtmpCommand(kRtmpPacketInvoke, kinds.data(), kinds.size());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->method, "_result");
}

// Bodies refused before librtmp's decoder sees them: one of them kept it busy for over ten seconds.
TEST(RtmpCommandTest, RefusesBodiesThatAreNotPlainShallowAmf0) {
    const std::string amf3Switches = amfString("close") + amfNumber() + std::string(100, '\x11');
    // Keeps the marker, the length 8 and just three letters, "onS".
    const std::string endsInsideAString = amfString("onStatus").substr(0, 6);
    // Claims 4294967295 elements but holds one.
    const std::string arrayLongerThanItsBody = amfString("close") + '\x0a' + u32(0xffffffff) + amfNull();
    const std::string objectWithoutEnd = amfString("close") + '\x03' + property("a", amfNull());
    const std::string unknownMarker = amfString("close") + "\x04";
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"AMF3 switches", amf3Switches},
        {"a cut string", endsInsideAString},
        {"an array longer than its body", arrayLongerThanItsBody},
        {"an object without its end", objectWithoutEnd},
        {"a movie clip marker", unknownMarker},
        {"a reference", amfString("close") + '\x07' + u16(0)},
        {"a typed object", amfString("close") + '\x10' + u16(1) + "T" + objectEnd()},
        {"objects nested too deep", amfString("close") + nested(17)},
        {"no method first", amfNumber() + amfString("close")},
    };
    for (const auto& refused : cases) {
        EXPECT_FALSE(readRtmpCommand(kRtmpPacketInvoke, refused.body.data(), refused.body.size()))
            << refused.name;
    }
    // With the 17 levels refused above, this pins the limit at exactly 16.
    const std::string deepEnough = amfString("close") + nested(16);
    EXPECT_TRUE(readRtmpCommand(kRtmpPacketInvoke, deepEnough.data(), deepEnough.size()));
}

} // namespace
