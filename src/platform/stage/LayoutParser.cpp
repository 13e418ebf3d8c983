/*
 * Turns the text of a layout or styles file into a clip description, styles and a list of errors.
 * parseLayout() takes a line at a time: a LineReader splits it into tokens, its first word decides
 * what it is, and the remaining tokens fill in a style, the clip, a label or a control. The clip
 * line must come before labels and controls, since their frames are checked against its frame
 * count. A mistake is recorded and reading goes on, so one run reports the problems of the whole
 * file. Clashes between names are looked for at the end, when all controls are known.
 */
#include "platform/stage/LayoutParser.h"

#include "platform/stage/ControlKinds.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <span>
#include <sstream>

namespace stage {
namespace {

struct Token {
    std::string key;   // empty for a bare word
    std::string value; // the word itself, or the value after "="
};

// Lives for one line and adds its messages to the error list shared by the whole parse. fail()
// doesn't interrupt anything; it also sets a flag that stays set, by which parseLayout() later
// decides whether to keep the line's control.
class LineReader {
public:
    LineReader(const std::string& source, int line, std::vector<std::string>& errors)
        : m_source(source), m_line(line), m_errors(errors) {}

    // From here on, messages of this line name what it places ("clip Hub, text 'lat'").
    void setSubject(std::string subject) { m_subject = std::move(subject); }

    void fail(const std::string& message) {
        std::ostringstream out;
        out << m_source << " line " << m_line << ": ";
        if (!m_subject.empty()) {
            out << m_subject << ": ";
        }
        out << message;
        m_errors.push_back(out.str());
        m_failed = true;
    }
    bool failed() const { return m_failed; }

    // Splits a line at spaces and tabs outside quotes. A token's first unquoted "=" divides key
    // from value: at=10,20 gives key "at" and value "10,20", a=b=c gives "a" and "b=c", and a
    // quoted "a=b" stays a bare word.
    std::vector<Token> tokenize(std::string_view text, const std::map<std::string, std::string>& settings) {
        std::vector<Token> tokens;
        size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
                ++i;
            }
            // A # opens a comment only where a token would start, so the one in fill=#336699
            // belongs to the value.
            if (i >= text.size() || text[i] == '#') {
                break;
            }
            std::string word;
            std::string key;
            bool sawEquals = false;
            while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
                char c = text[i];
                if (c == '=' && !sawEquals) {
                    sawEquals = true;
                    key = word;
                    word.clear();
                    ++i;
                } else if (c == '"') {
                    // Quoted text is appended to the word so far, so quotes may begin in the
                    // middle of a token, as in text="Good day".
                    word += readQuoted(text, i, settings);
                } else {
                    word += c;
                    ++i;
                }
            }
            tokens.push_back(sawEquals ? Token{key, word} : Token{{}, word});
        }
        return tokens;
    }

private:
    // Expects i at the opening quote and leaves it after the closing one, or at the end of the
    // line if there is none. Either way i moves forward, which tokenize() needs to finish.
    std::string readQuoted(std::string_view text, size_t& i,
                           const std::map<std::string, std::string>& settings) {
        std::string out;
        ++i; // opening quote
        while (i < text.size() && text[i] != '"') {
            char c = text[i];
            if (c == '\\' && i + 1 < text.size()) {
                char next = text[i + 1];
                // After a backslash, n means a line break and any other character stands for
                // itself, which is how a quote or a backslash gets into the text.
                out += next == 'n' ? '\n' : next;
                i += 2;
            } else if (c == '$' && i + 1 < text.size() && text[i + 1] == '{') {
                size_t end = text.find('}', i);
                if (end == std::string_view::npos) {
                    fail("unclosed ${ placeholder");
                    i = text.size();
                    break;
                }
                // For ${lang} with the $ at 5, the closing brace is at 11, so the name starts at 7
                // and is 11 - 5 - 2 = 4 characters long. The setting's value is added as it is:
                // quotes or placeholders inside it aren't read again.
                std::string name(text.substr(i + 2, end - i - 2));
                auto it = settings.find(name);
                if (it == settings.end()) {
                    fail("unknown setting ${" + name + "}");
                } else {
                    out += it->second;
                }
                i = end + 1;
            } else {
                out += c;
                ++i;
            }
        }
        if (i >= text.size()) {
            fail("unclosed quote");
        } else {
            ++i; // closing quote
        }
        return out;
    }

    const std::string& m_source;
    int m_line;
    std::vector<std::string>& m_errors;
    std::string m_subject;
    bool m_failed = false;
};

// The whole text must be a number, so "12px" fails although strtod reads 12 from it. The output
// may be overwritten even on failure; callers report the failure and don't rely on the value.
bool parseNumber(const std::string& text, double& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // nan and inf read as numbers, but no position, size or colour means them.
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// Takes whole numbers only: "2.5", a leading space or plus sign, and values too large for an int
// all fail.
bool parseInt(const std::string& text, int& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// Splits at the first comma, so "1,2,3" fails because "2,3" isn't a number.
bool parsePair(const std::string& text, double& a, double& b) {
    auto comma = text.find(',');
    return comma != std::string::npos && parseNumber(text.substr(0, comma), a) &&
           parseNumber(text.substr(comma + 1), b);
}

// Six digits give an opaque colour, so #336699 becomes 0xff336699; eight digits carry their alpha
// first, as in #80336699. The word "none" gives 0, which draws nothing. Eight hex digits just fill
// 32 bits, so the value can't overflow.
bool parseColour(const std::string& text, std::uint32_t& out) {
    if (text == "none") {
        out = 0;
        return true;
    }
    if (text.size() != 7 && text.size() != 9) {
        return false;
    }
    if (text[0] != '#') {
        return false;
    }
    std::uint32_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), value, 16);
    if (ec != std::errc() || ptr != text.data() + text.size()) {
        return false;
    }
    out = text.size() == 7 ? (0xff000000u | value) : value;
    return true;
}

bool isIdentifier(const std::string& name) {
    // The cast is needed because the character functions are undefined for negative values, which
    // a plain char may hold for bytes outside ASCII.
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) {
        return false;
    }
    for (char c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) {
            return false;
        }
    }
    return true;
}

// Empty pieces are dropped, so "home,,close," gives home and close. Spaces aren't trimmed.
std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string name =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!name.empty()) {
            names.push_back(name);
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return names;
}

// In a clip of 5 frames, "all" gives 1..5, "4" gives 4..4, "2-3" gives 2..3 and "3-" gives 3..5.
// "3-8" fails for running past the end, "-3" for having no first frame. The output may already
// hold the refused range when this returns false.
bool parseFrames(const std::string& text, int frameCount, FrameRange& out) {
    if (text == "all") {
        out = {1, frameCount};
        return true;
    }
    auto dash = text.find('-');
    if (dash == std::string::npos) {
        int frame = 0;
        if (!parseInt(text, frame)) {
            return false;
        }
        out = {frame, frame};
    } else {
        int first = 0;
        int last = frameCount;
        if (!parseInt(text.substr(0, dash), first)) {
            return false;
        }
        std::string tail = text.substr(dash + 1);
        if (!tail.empty() && !parseInt(tail, last)) {
            return false;
        }
        out = {first, last};
    }
    return out.first >= 1 && out.first <= out.last && out.last <= frameCount;
}

// Starts at the third token, after the word "style" and the name. A bad entry is reported and the
// rest still read; the style is returned with whatever could be set.
TextStyle parseStyle(const std::vector<Token>& tokens, LineReader& reader) {
    TextStyle style;
    for (size_t i = 2; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.key.empty()) {
            if (t.value == "bold") {
                style.bold = true;
            } else if (t.value == "italic") {
                style.italic = true;
            } else {
                reader.fail("unknown style flag '" + t.value + "'");
            }
        } else if (t.key == "size") {
            if (!parseNumber(t.value, style.sizePx) || style.sizePx <= 0) {
                reader.fail("style size must be a positive number");
            }
        } else if (t.key == "colour" || t.key == "color") {
            if (!parseColour(t.value, style.colour)) {
                reader.fail("bad colour '" + t.value + "'");
            }
        } else if (t.key == "family") {
            style.family = t.value;
        } else if (t.key == "fill" || t.key == "stroke") {
            if (!parseColour(t.value, t.key == "fill" ? style.fill : style.stroke)) {
                reader.fail("bad " + t.key + " colour '" + t.value + "'");
            }
            // A stroke colour alone would draw nothing at width 0, so it brings a width of 1. A
            // non-zero stroke-width wins whether it stands before or after the colour.
            if (t.key == "stroke" && style.strokeWidth == 0) {
                style.strokeWidth = 1;
            }
        } else if (t.key == "stroke-width" || t.key == "radius") {
            if (!parseNumber(t.value, t.key == "radius" ? style.radius : style.strokeWidth)) {
                reader.fail(t.key + " needs a number");
            }
        } else if (t.key == "align") {
            if (t.value == "left") {
                style.align = TextAlign::Left;
            } else if (t.value == "centre" || t.value == "center") {
                style.align = TextAlign::Centre;
            } else if (t.value == "right") {
                style.align = TextAlign::Right;
            } else {
                reader.fail("align is left, centre or right");
            }
        } else {
            reader.fail("unknown style key '" + t.key + "'");
        }
    }
    return style;
}

bool allows(std::span<const std::string_view> list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// A key or flag the kind does not take is a mistake in the layout (a misspelling, or a word meant for
// another kind), never something to carry along unread.
bool checkAllowed(const Token& t, const ControlKindRow& row, LineReader& reader) {
    // Bare words and keys are checked against separate lists, so a flag written as a key, or a key
    // without its value, is refused. Which common words are accepted depends on whether the kind
    // is drawn.
    if (t.key.empty()) {
        if (isCommonFlag(t.value, row.drawn) || allows(row.flags, t.value)) {
            return true;
        }
        reader.fail("unknown flag '" + t.value + "' for kind " + std::string(row.name));
        return false;
    }
    if (isCommonKey(t.key, row.drawn) || allows(row.keys, t.key)) {
        return true;
    }
    reader.fail("unknown key '" + t.key + "' for kind " + std::string(row.name));
    return false;
}

// Call it only for tokens that checkAllowed() accepted: whatever has no field of its own goes into
// properties without a further check.
void applyControlToken(const Token& t, PlacedControl& control, int frameCount, LineReader& reader) {
    if (t.key.empty()) {
        // A flag is stored with an empty value; hasFlag() asks only whether the entry exists.
        control.properties[t.value] = "";
    } else if (t.key == "frames") {
        if (!parseFrames(t.value, frameCount, control.frames)) {
            reader.fail("frames '" + t.value + "' is not a range within 1.." + std::to_string(frameCount));
        }
    } else if (t.key == "at") {
        if (!parsePair(t.value, control.x, control.y)) {
            reader.fail("at needs X,Y");
        }
    } else if (t.key == "size") {
        if (!parsePair(t.value, control.width, control.height) || control.width < 0 || control.height < 0) {
            reader.fail("size needs W,H of zero or more");
        }
    } else if (t.key == "text") {
        control.text = t.value;
    } else if (t.key == "style") {
        control.style = t.value;
    } else if (t.key == "class") {
        control.className = t.value;
    } else if (t.key == "fill") {
        if (!parseColour(t.value, control.art.fill)) {
            reader.fail("bad fill colour '" + t.value + "'");
        }
    } else if (t.key == "stroke") {
        if (!parseColour(t.value, control.art.stroke)) {
            reader.fail("bad stroke colour '" + t.value + "'");
        }
        if (control.art.strokeWidth == 0) {
            control.art.strokeWidth = 1;
        }
    } else if (t.key == "stroke-width") {
        if (!parseNumber(t.value, control.art.strokeWidth)) {
            reader.fail("stroke-width needs a number");
        }
    } else if (t.key == "radius") {
        if (!parseNumber(t.value, control.art.radius)) {
            reader.fail("radius needs a number");
        }
    } else if (t.key == "image") {
        control.art.image = t.value;
    } else if (t.key == "opacity") {
        if (!parseNumber(t.value, control.art.opacity) || control.art.opacity < 0 ||
            control.art.opacity > 1) {
            reader.fail("opacity is between 0 and 1");
        }
    } else {
        control.properties[t.key] = t.value;
    }
}

// Compares each named control with those after it. One name may serve several controls on separate
// frames: 1..3 and 4..6 are fine, while 1..3 and 3..6 clash and are reported for frame 3, the
// later of the two starts and so the first frame they share.
void checkDuplicateNames(const ClipLayout& clip, std::vector<std::string>& errors) {
    for (size_t i = 0; i < clip.controls.size(); ++i) {
        const auto& a = clip.controls[i];
        if (a.name.empty()) {
            continue;
        }
        for (size_t j = i + 1; j < clip.controls.size(); ++j) {
            const auto& b = clip.controls[j];
            if (b.name == a.name && a.frames.overlaps(b.frames)) {
                std::ostringstream out;
                out << "clip " << clip.className << " frame " << std::max(a.frames.first, b.frames.first)
                    << ": two controls named '" << a.name << "' (" << clip.source << " lines " << a.line
                    << " and " << b.line << ")";
                errors.push_back(out.str());
            }
        }
    }
}

} // namespace

LayoutParseResult parseLayout(std::string_view text, const std::string& sourceName,
                              const std::map<std::string, std::string>& settings) {
    LayoutParseResult result;
    std::istringstream lines{std::string(text)};
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        LineReader reader(sourceName, lineNumber, result.errors);
        auto tokens = reader.tokenize(line, settings);
        if (tokens.empty()) {
            continue;
        }
        const std::string& head = tokens[0].value;
        if (!tokens[0].key.empty()) {
            reader.fail("a line starts with its kind");
            continue;
        }
        // Handled before the clip is asked for, so styles may stand in a file without a clip, or
        // on either side of its clip line. A name given twice keeps the later style.
        if (head == "style") {
            if (tokens.size() < 2 || !tokens[1].key.empty()) {
                reader.fail("style needs a name");
                continue;
            }
            result.styles[tokens[1].value] = parseStyle(tokens, reader);
            continue;
        }
        // Only the first such line describes the file's clip. Once there is one, the same word
        // goes on to kindOfWord() below like that of any other control.
        if (head == "clip" && !result.clip) {
            if (tokens.size() < 2 || !isIdentifier(tokens[1].value)) {
                reader.fail("clip needs a class name");
                continue;
            }
            ClipLayout clip;
            clip.className = tokens[1].value;
            clip.source = sourceName;
            clip.line = lineNumber;
            for (size_t i = 2; i < tokens.size(); ++i) {
                if (tokens[i].key == "frames") {
                    if (!parseInt(tokens[i].value, clip.frameCount) || clip.frameCount < 1) {
                        reader.fail("frames needs a count of at least 1");
                    }
                } else if (tokens[i].key.empty() && tokens[i].value == "autoplay") {
                    clip.autoplay = true;
                } else if (tokens[i].key == "back") {
                    clip.backControls = splitNames(tokens[i].value);
                } else {
                    reader.fail("unknown clip attribute '" + tokens[i].value + "'");
                }
            }
            // The clip is kept even if one of its attributes was wrong, so that the lines after it
            // are still checked and not each refused for lacking a clip.
            result.clip = std::move(clip);
            continue;
        }
        if (!result.clip) {
            reader.fail("'" + head + "' before the clip line");
            continue;
        }
        ClipLayout& clip = *result.clip;
        if (head == "label") {
            int frame = 0;
            if (tokens.size() != 3 || !parseInt(tokens[1].value, frame) || tokens[2].value.empty()) {
                reader.fail("label needs a frame number and a name");
            } else if (frame < 1 || frame > clip.frameCount) {
                // Checked here so that each label a layout holds names a frame the clip has; code
                // that looks up a label can use the frame as it is.
                reader.fail("label '" + tokens[2].value + "' on frame " + std::to_string(frame) +
                            ", which the clip lacks");
            } else if (clip.labels.count(tokens[2].value)) {
                reader.fail("label '" + tokens[2].value + "' given twice");
            } else {
                clip.labels[tokens[2].value] = frame;
            }
            continue;
        }
        PlacedControl control;
        const LayoutWord* word = nullptr;
        // Returns the kind's row and, through word, the entry for the exact word used: the row
        // says which keys and flags are allowed, the word which shape, implied flag and required
        // key come with it.
        const ControlKindRow* row = kindOfWord(head, &word);
        if (!row) {
            reader.fail("clip " + clip.className + ": unknown kind '" + head + "'");
            continue;
        }
        control.kind = row->kind;
        if (tokens.size() < 2 || !tokens[1].key.empty()) {
            reader.fail(head + " needs a name, or '-' for none");
            continue;
        }
        // The dash becomes an empty name before the identifier check, which would refuse it.
        control.name = tokens[1].value == "-" ? std::string() : tokens[1].value;
        if (!control.name.empty() && !isIdentifier(control.name)) {
            reader.fail("'" + control.name + "' is not a control name");
            continue;
        }
        control.line = lineNumber;
        // Without a frames key the control stays for the whole clip; the key overwrites this
        // below.
        control.frames = {1, clip.frameCount};
        control.art.shape = word->shape;
        // Set directly and not through checkAllowed(), since the word itself brings the flag and
        // the line doesn't give it.
        if (!word->impliedFlag.empty()) {
            control.properties[std::string(word->impliedFlag)] = "";
        }
        reader.setSubject("clip " + clip.className + ", " + head + " '" + tokens[1].value + "'");
        // True from the start for a word that requires no key. Below, the key counts as given even
        // when its value is bad, so one mistake doesn't also raise the message that the key is
        // missing.
        bool hasRequiredKey = word->requiredKey.empty();
        for (size_t i = 2; i < tokens.size(); ++i) {
            if (checkAllowed(tokens[i], *row, reader)) {
                applyControlToken(tokens[i], control, clip.frameCount, reader);
            }
            hasRequiredKey = hasRequiredKey || tokens[i].key == word->requiredKey;
        }
        if (!hasRequiredKey) {
            reader.fail(head + " needs " + std::string(word->requiredKey) + "=" +
                        std::string(word->requiredValue));
        }
        // A clip placed with "-" goes by its class name, so it can be looked up. It also takes
        // part in the duplicate check: two unnamed clips of one class on a shared frame are
        // reported, while other unnamed controls are skipped.
        if (control.kind == ControlKind::Clip && control.name.empty()) {
            control.name = control.className;
        }
        // One failure anywhere on the line, even an unknown setting inside a quoted text, drops
        // the whole control, so that none is kept half read.
        if (!reader.failed()) {
            clip.controls.push_back(std::move(control));
        }
    }
    if (result.clip) {
        // A parsed layout is kept for the whole run: the growth's spare room would stay with it.
        result.clip->controls.shrink_to_fit();
        checkDuplicateNames(*result.clip, result.errors);
    }
    return result;
}

} // namespace stage
