// A picture's format is told from its first bytes alone, and bytes that only look like a signature in part
// are left to the decoder to guess.

#include "platform/PictureFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(PictureFormatTest, namesAFormatFromItsSignatureOnly) {
    struct Case {
        std::string bytes;
        std::string format;
    };
    for (const Case& c : std::vector<Case>{
             {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, "png"},
             {"\xff\xd8\xff\xe0\0\x10JFIF"s, "jpeg"},
             {"GIF87a\x02\0"s, "gif"},
             {"GIF89a\x02\0"s, "gif"},
             {"RIFF\x24\0\0\0WEBPVP8 "s, "webp"},
             {"BM\x3a\0\0\0"s, "bmp"},
             // A RIFF file of another kind (a sound), and one cut short before its kind.
             {"RIFF\x24\0\0\0WAVEfmt "s, ""},
             {"RIFF\x24\0\0"s, ""},
             // The PNG signature cut short, and with its line ending mangled as a text transfer would.
             {"\x89PNG\r\n"s, ""},
             {"\x89PNG\n\x1a\n"s, ""},
             {"GIF90a"s, ""},
             {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>"s, ""},
             {"P6\n2 1\n255\n"s, ""},
             {""s, ""},
         }) {
        SCOPED_TRACE(c.format.empty() ? "(none)" : c.format);
        EXPECT_EQ(platform::PictureFormat::of(c.bytes), c.format);
    }
}

} // namespace
