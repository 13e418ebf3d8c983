/*
 * Checks form encoding and decoding against fixed strings and against each other.
 */
#include "demohosts/FormCodec.h"

#include <gtest/gtest.h>

namespace demohosts {
namespace {

TEST(FormCodecTest, encodesSpaceAndPlusAsTheAppExpects) {
    EXPECT_EQ(encodeForm({{"a b", "1+1 = 2"}, {"x", "*&%"}}), "a%20b=1%2B1%20%3D%202&x=%2A%26%25");
}

TEST(FormCodecTest, decodesPercentEscapesAndPlusAsSpace) {
    // A key without an equals sign gets an empty value. Broken escapes stay as written: "zz" is
    // not hexadecimal and "%4" ends too early.
    const FormFields f = decodeForm("name=Nova+Lark&pass=a%2Bb%20c&empty=&flag&bad=%zz%4");
    EXPECT_EQ(f.at("name"), "Nova Lark");
    EXPECT_EQ(f.at("pass"), "a+b c");
    EXPECT_EQ(f.at("empty"), "");
    EXPECT_EQ(f.at("flag"), "");
    EXPECT_EQ(f.at("bad"), "%zz%4");
}

TEST(FormCodecTest, roundTripsArbitraryBytes) {
    // Byte values 1 to 255, including the separators and the percent sign.
    std::string all;
    for (int c = 1; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    EXPECT_EQ(decodeForm(encodeForm({{"v", all}})).at("v"), all);
}

} // namespace
} // namespace demohosts
