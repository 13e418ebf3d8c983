/*
 * These tests pin down what parsing gives for in-memory strings: a result that tests false when
 * the input is refused, otherwise a root element to query. From that root they read names,
 * attributes, text and descendants. No state is shared between the tests, so each can be changed
 * alone.
 */
#include "platform/xml/XmlReader.h"

#include <gtest/gtest.h>

namespace {

using platform::XmlReader;

TEST(XmlReaderTest, findsNestedSongsInDocumentOrderWithAttributesAndText) {
    const auto root = XmlReader::parse(R"(<?xml version="1.0" encoding="UTF-8"?>
<feed artist="demo01">
  <album name="Paper &amp; Moons">
    <Song title="One" file="one.mp3">First <![CDATA[<song>]]></Song>
    <Song title="Two">
      <Song title="Two, inner"/>
    </Song>
  </album>
  <Song title="Three">&#233;t&#xE9;</Song>
</feed>)");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "feed");
    EXPECT_EQ(root->attribute("artist"), "demo01");
    // A missing attribute reads as an empty string, so only hasAttribute can tell it from one that
    // is present but empty.
    EXPECT_EQ(root->attribute("missing"), "");
    EXPECT_FALSE(root->hasAttribute("missing"));

    // The search goes through every level and lists a parent before its nested match: "Two" is at
    // 1, "Two, inner" at 2 and "Three" at 3.
    const auto songs = root->descendants("Song");
    ASSERT_EQ(songs.size(), 4u);
    EXPECT_EQ(songs[0]->attribute("title"), "One");
    EXPECT_EQ(songs[0]->text(), "First <song>");
    EXPECT_EQ(songs[1]->attribute("title"), "Two");
    EXPECT_EQ(songs[2]->attribute("title"), "Two, inner");
    // The decimal 233 and the hexadecimal E9 are the same character, which takes the two bytes C3
    // A9 in UTF-8.
    EXPECT_EQ(songs[3]->text(), "\xC3\xA9t\xC3\xA9");
    ASSERT_EQ(root->children().size(), 2u);
    EXPECT_EQ(root->children()[0].attribute("name"), "Paper & Moons");
    EXPECT_TRUE(root->descendants("feed").empty()) << "the element itself is not its own descendant";
}

TEST(XmlReaderTest, malformedOrEmptyInputGivesNothing) {
    for (const char* text : {"", "   ", "not xml at all", "<feed><Song></feed>", "<a></b>",
                             "<feed attr=\"x></feed>", "<?xml version=\"1.0\"?>"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(XmlReader::parse(text));
    }
}

TEST(XmlReaderTest, declaredEntitiesAreNeverExpandedOrFetched) {
    const auto root = XmlReader::parse(R"(<?xml version="1.0"?>
<!DOCTYPE feed [ <!ENTITY secret SYSTEM "file:///etc/passwd"> <!ENTITY big "xxxxxxxxxx"> ]>
<feed><Song>&secret;&big;</Song></feed>)");
    ASSERT_TRUE(root);
    const auto songs = root->descendants("Song");
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]->text().find("root:"), std::string::npos);
    EXPECT_EQ(songs[0]->text().find("xxxxxxxxxx"), std::string::npos);
}

TEST(XmlReaderTest, tooDeepANestingGivesNothingInsteadOfExhaustingTheStack) {
    std::string deep;
    // The tags balance, so depth is the only reason to refuse this input.
    for (int i = 0; i < 100000; ++i) {
        deep += "<a>";
    }
    for (int i = 0; i < 100000; ++i) {
        deep += "</a>";
    }
    EXPECT_FALSE(XmlReader::parse(deep));
}

} // namespace
