/*
 * Tests the cleaning and cutting of text, first on validText and cutText alone and then through
 * comments posted to a running service. The last test reads the comments back from the wall, so it
 * covers storing and showing them too.
 */
#include "TestService.h"

#include "demohosts/DemoStore.h"
#include "demohosts/TextField.h"

#include <gtest/gtest.h>

namespace demohosts::test {
namespace {

using H = HostKind;

bool isValidUtf8WithoutNul(const std::string& text) {
    // Text counts as valid when validText has nothing left to change in it.
    return validText(text) == text && text.find('\0') == std::string::npos;
}

TEST(TextFieldTest, invalidSequencesBecomeReplacementsAndControlsGo) {
    // U+FFFD, the replacement character, in UTF-8.
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string in;
        std::string out;
    };
    // A broken sequence gives one replacement, not one per byte, and so does the run of two stray
    // 0x80 bytes. Tab, newline and return stay, while other control characters vanish without a
    // mark. The length 5 keeps the NUL from ending the literal early.
    const std::vector<Case> cases = {
        {"plain text", "plain text"},
        {"caf\xC3\xA9 \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xF0\x9F\x8E\xB5"},
        {"tab\tline\nreturn\r", "tab\tline\nreturn\r"},
        {std::string("a\0b\x01\x1F", 5), "ab"},
        {"\xFF", r},
        {"\x80\x80x", r + "x"},
        {"\xC3", r},                          // cut short
        {"\xC0\xAF", r},                      // overlong "/"
        {"\xE0\x80\xAF", r},                  // overlong, its tail with it
        {"\xED\xA0\x80", r},                  // a surrogate
        {"\xF4\x90\x80\x80", r},              // past U+10FFFF
        {"\xE2\x82", r},                      // a three-byte character cut short
        {"a\xE2\x82\xACz", "a\xE2\x82\xACz"}, // the euro sign
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(validText(c.in), c.out);
        EXPECT_TRUE(isValidUtf8WithoutNul(validText(c.in)));
    }
}

TEST(TextFieldTest, cutsOnCharacterBoundaries) {
    std::string accents;
    for (int i = 0; i < 600; ++i)
        accents += "\xC3\xA9";
    // The text is 600 characters of two bytes, 1200 in all. A limit of 1000 falls between
    // characters, but 999 would split the 500th, so the cut goes back to 998.
    EXPECT_EQ(cutText(accents, 1000).size(), 1000u);
    EXPECT_EQ(cutText(accents, 999).size(), 998u);
    // The only character needs four bytes, so nothing fits into three.
    EXPECT_EQ(cutText("\xF0\x9F\x8E\xB5", 3), "");
    EXPECT_EQ(cutText("ab", 5), "ab");
}

TEST(TextFieldTest, commentsComeBackAsValidUtf8) {
    TestService service;
    std::string accents;
    for (int i = 0; i < 600; ++i)
        accents += "\xC3\xA9";
    // The length 19 counts the bytes on both sides of the NUL, which would otherwise end the
    // string.
    const std::vector<std::string> comments = {accents, std::string("raw\xFF\xFE bytes\0and NUL", 19)};
    for (const auto& comment : comments) {
        EXPECT_EQ(service.post(H::Network, "/make_comm.php",
                               {{"post_code", "makcom"}, {"radiocom", comment}})["msg"],
                  "ready");
    }
    const std::string wall = service.post(H::Network, "/all_comms.php", {{"requester", "count"}})["livemsg"];
    EXPECT_TRUE(isValidUtf8WithoutNul(wall));
    std::string kept;
    for (std::size_t i = 0; i < DemoStore::kCommentMaxBytes / 2; ++i)
        kept += "\xC3\xA9";
    // The closing tag matters: without it, a comment that was never cut would match as well.
    EXPECT_NE(wall.find(kept + "</p>"), std::string::npos)
        << "the long comment is cut after 500 whole characters";
    // 0xFF and 0xFE each get their own replacement, and the dropped NUL joins "bytes" and "and".
    EXPECT_NE(wall.find("raw\xEF\xBF\xBD\xEF\xBF\xBD bytesand NUL"), std::string::npos) << wall;
}

} // namespace
} // namespace demohosts::test
