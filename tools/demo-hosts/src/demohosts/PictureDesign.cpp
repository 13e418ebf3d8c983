/*
 * Builds ffmpeg filter graphs as plain strings. Each picture starts with a gradient source, and
 * boxes and texts are appended as further filters, each bringing its own leading comma. The order
 * of the calls is the order of painting, so a later piece covers an earlier one. Positions and
 * font sizes are mostly integer fractions of the picture's size, which keeps a layout in
 * proportion when it is drawn larger or smaller.
 */
#include "demohosts/PictureDesign.h"

#include <algorithm>
#include <cctype>

namespace demohosts::design {

namespace {

// drawtext opens these files by path, so the DejaVu fonts must be installed there on the machine
// that runs ffmpeg.
const char* const kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBackground = "0x15151c";

std::string n(int value) {
    return std::to_string(value);
}

// Must come first in a graph, as it has no leading comma and takes no input. The gradient runs
// from `from` in the top left corner to `to` in the bottom right one.
std::string source(int width, int height, const std::string& from, const std::string& to) {
    return "gradients=s=" + n(width) + "x" + n(height) + ":c0=" + from + ":c1=" + to +
           ":x0=0:y0=0:x1=" + n(width) + ":y1=" + n(height) + ":nb_colors=2:d=1";
}

// A negative thickness fills the box; otherwise it is the width of the outline in pixels.
std::string box(int x, int y, int width, int height, const std::string& colour, int thickness = -1) {
    return ",drawbox=x=" + n(x) + ":y=" + n(y) + ":w=" + n(width) + ":h=" + n(height) + ":color=" + colour +
           ":t=" + (thickness < 0 ? std::string("fill") : n(thickness));
}

// Text centred on the picture's width when x is negative.
std::string text(const std::string& value, int x, int y, int size, const std::string& colour,
                 bool bold = true) {
    // With expansion=none a percent sign in a title is drawn as it stands instead of starting one
    // of drawtext's % sequences.
    return std::string(",drawtext=fontfile=") + (bold ? kBold : kRegular) +
           ":expansion=none:text=" + quoted(value) + ":fontsize=" + n(size) + ":fontcolor=" + colour +
           ":x=" + (x < 0 ? std::string("(w-text_w)/2") : n(x)) + ":y=" + n(y);
}

// Text centred in a box that starts at x and is `width` wide.
std::string textIn(const std::string& value, int x, int width, int y, int size, const std::string& colour) {
    // The centring is left to ffmpeg, since only drawtext knows text_w: x 200 and width 106 give
    // x=200+(106-text_w)/2.
    return std::string(",drawtext=fontfile=") + kBold + ":expansion=none:text=" + quoted(value) +
           ":fontsize=" + n(size) + ":fontcolor=" + colour + ":x=" + n(x) + "+(" + n(width) +
           "-text_w)/2:y=" + n(y);
}

// Works byte by byte. The unsigned char parameter matters, because toupper is undefined for
// negative values other than EOF.
std::string upper(std::string value) {
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return value;
}

} // namespace

// The text is read twice, by the graph parser and then by drawtext's option parser, and has to
// survive both. "It's 5:30" becomes 'It’s 5\:30', outer quotes included.
std::string quoted(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'') {
            out += "\u2019"; // a quote would end the option; the typographic one reads the same
        } else if (c == '\\') {
            // Backslashes are dropped, since drawtext's option parser would take one as an escape
            // for the character after it.
            continue;
        } else if (c == ':') {
            out += "\\:"; // the graph keeps what is quoted; drawtext's own options split at colons
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::string cover(int size, const std::string& colour, const std::string& title, const std::string& artist) {
    if (size < 120) {
        // A thumbnail carries only the initial: more would not read at its size.
        return source(size, size, colour, kBackground) + box(3, 3, size - 6, size - 6, "white@0.5", 1) +
               text(title.substr(0, 1), -1, size / 5, size * 3 / 5, "white");
    }
    // At size 320 the frame sits 20 in, the square panel covers 96 to 224 across and 64 to 192
    // down, and the dark band starts at 224. The title is at 237 and the artist at 277, both on
    // the band, so the band has to be drawn before them.
    const int inset = size / 16;
    return source(size, size, colour, kBackground) +
           box(inset, inset, size - 2 * inset, size - 2 * inset, "white@0.55", 2) +
           box(size / 2 - size / 5, size / 5, size * 2 / 5, size * 2 / 5, "white@0.18") +
           box(0, size * 7 / 10, size, size * 3 / 10, "black@0.5") +
           text(upper(title), -1, size * 7 / 10 + size / 24, size / 11, "white") +
           text(artist, -1, size * 7 / 10 + size / 6, size / 17, "white@0.85", false);
}

std::string backCover(int size, const std::string& colour, const std::string& title,
                      const std::vector<std::string>& songs) {
    // The gradient runs the other way from the front cover's, dark in the top left, where the
    // white title and list begin.
    std::string graph = source(size, size, kBackground, colour) +
                        text(upper(title), size / 12, size / 12, size / 14, "white");
    int y = size / 12 + size / 8;
    int number = 1;
    for (const std::string& song : songs) {
        // Songs that would start in the last eighth are left out. At size 240 the rows go from 50
        // to 210 in steps of 20, so nine songs fit and a tenth is dropped.
        if (y > size - size / 8) {
            break;
        }
        graph += text(n(number++) + "   " + song, size / 12, y, size / 20, "white@0.9", false);
        y += size / 12;
    }
    return graph;
}

std::string photo(int width, int height, const std::string& colour, const std::string& caption,
                  const std::string& detail) {
    // A stage under lights: the back wall, two beams, the floor, and a caption strip.
    const int floor = height * 64 / 100;
    // At 640 by 360 the floor begins at 230, the dark figure stands on it from 140 down, and the
    // strip covers 288 to 360. The caption is at 297 with size 25, so the detail lands at 297 + 25
    // + 4 = 326. The lower limits of 12 and 10 keep both texts legible on small pictures.
    return source(width, height, colour, "0x101018") + box(width / 5, 0, width / 12, floor, "white@0.16") +
           box(width * 7 / 10, 0, width / 12, floor, "white@0.16") +
           box(width / 2 - width / 10, floor - height / 4, width / 5, height / 4, "black@0.55") +
           box(0, floor, width, height - floor, "0x0c0c12@0.85") +
           box(0, height - height / 5, width, height / 5, "black@0.55") +
           text(caption, 14, height - height / 5 + height / 40, std::max(12, height / 14), "white") +
           text(detail, 14, height - height / 5 + height / 40 + std::max(12, height / 14) + 4,
                std::max(10, height / 22), "white@0.8", false);
}

std::string product(int width, int height, const std::string& colour, const std::string& name,
                    const std::string& detail) {
    // The colour goes to the article, not to the backdrop, which stays light grey. The article is
    // a body with a shorter block on each side of its top: at width 200 the body covers 50 to 150
    // and the blocks 30 to 50 and 150 to 170.
    return source(width, height, "0xf2f2f4", "0xd8d8e0") +
           box(width / 4, height / 8, width / 2, height / 2, colour) +
           box(width / 4 - width / 10, height / 8, width / 10, height / 6, colour) +
           box(width * 3 / 4, height / 8, width / 10, height / 6, colour) +
           text(name, -1, height * 7 / 10, height / 16, "0x1b1b22") +
           box(width / 2 - width / 6, height * 7 / 10 + height / 11, width / 3, height / 11, "0xd04a2a") +
           text(detail, -1, height * 7 / 10 + height / 11 + height / 60, height / 18, "white");
}

std::string banner(int width, int height, const std::string& colour, const std::string& headline,
                   const std::string& action) {
    // The button is a third of the width and ends 14 from the right edge: at width 320 it is 106
    // wide and starts at 200. The headline is neither wrapped nor shortened, so a long one runs on
    // beneath the button, which is painted after it.
    const int button = width / 3;
    return source(width, height, colour, kBackground) + box(0, 0, width, height, "white@0.35", 2) +
           text(headline, 16, height / 2 - height / 6, height / 4, "white") +
           box(width - button - 14, height / 2 - height / 6, button, height / 3, "0xd04a2a") +
           textIn(action, width - button - 14, button, height / 2 - height / 10, height / 6, "white");
}

std::string poster(int width, int height, int margin, const std::string& colour, const std::string& headline,
                   const std::string& line, const std::string& action) {
    // Everything but the margin is laid out in the remaining width. With width 340 and margin 20,
    // inner is 320: the panel spans 52 to 308 and the button 116 to 244, both centred on 180.
    const int inner = width - margin;
    return source(width, height, colour, kBackground) + box(0, 0, margin, height, kBackground) +
           box(margin + inner / 10, height / 6, inner * 8 / 10, height / 3, "white@0.12") +
           text(headline, margin + inner / 10 + 16, height / 6 + height / 12, height / 11, "white") +
           text(line, margin + inner / 10 + 16, height / 6 + height / 12 + height / 8, height / 22,
                "white@0.85", false) +
           box(margin + inner / 2 - inner / 5, height * 2 / 3, inner * 2 / 5, height / 8, "0xd04a2a") +
           textIn(action, margin + inner / 2 - inner / 5, inner * 2 / 5, height * 2 / 3 + height / 32,
                  height / 18, "white");
}

std::string flyer(int width, int height, const std::string& title, const std::string& when) {
    // The outline is inset by a twelfth of the width on all sides, so its height loses two insets,
    // width / 6.
    return source(width, height, "0x101040", "0xff40a0") +
           box(width / 12, width / 12, width * 5 / 6, height - width / 6, "white@0.6", 3) +
           box(width / 2 - width / 6, height / 8, width / 3, height / 12, "0xd04a2a") +
           text("LIVE", -1, height / 8 + height / 60, height / 18, "white") +
           text(title, -1, height * 2 / 5, height / 16, "white") +
           text(when, -1, height * 2 / 5 + height / 10, height / 28, "white@0.9", false);
}

std::string card(int width, int height, const std::string& colour, const std::string& title,
                 const std::vector<std::string>& lines) {
    std::string graph = source(width, height, colour, kBackground) +
                        box(0, 0, width, height / 4, "black@0.3") +
                        text(title, -1, height / 12, height / 9, "white");
    // Rows start below the title band and are a seventh of the height apart. At height 280 they
    // begin at 98, 138, 178, 218 and 258; a sixth would start at 298, below the picture, and
    // nothing here cuts the list short.
    int y = height / 4 + height / 10;
    for (const std::string& line : lines) {
        // The small square stands in for a bullet; its offset of height / 40 brings it level with
        // the middle of the text.
        graph += box(width / 8, y + height / 40, height / 30, height / 30, "0xffd27a") +
                 text(line, width / 8 + height / 16, y, height / 15, "white", false);
        y += height / 7;
    }
    return graph;
}

} // namespace demohosts::design
