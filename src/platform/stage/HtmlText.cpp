/*
 * Reduces HTML to plain text in one pass over a copy whose white space is already collapsed.
 * htmlToPlainText copies characters, turns a few tags into line breaks and drops the rest, and
 * hands each '&' to decodeEntity, which writes its result straight to the output through
 * appendUtf8 or by itself. Decoded characters are not scanned again, so "&lt;b&gt;" comes out as
 * the text "<b>".
 */
#include "platform/stage/HtmlText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace stage {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

void appendUtf8(std::string& out, std::uint32_t code) {
    // Zero, surrogates and values past the last code point have no place in the text, so U+FFFD
    // stands in for them.
    if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
        code = 0xfffd;
    }
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        // The lead byte takes the high bits and each following byte six more: 0xe9 becomes 0xc3
        // 0xa9.
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// Decodes the entity starting at html[i] == '&'; returns false (leaving '&' as text) when it is not one.
bool decodeEntity(std::string_view html, size_t& i, std::string& out) {
    size_t end = html.find(';', i);
    // At most nine characters may stand between '&' and ';', so a plain '&' does not pair with a
    // distant semicolon.
    if (end == std::string_view::npos || end - i > 10) {
        return false;
    }
    std::string_view name = html.substr(i + 1, end - i - 1);
    if (name.size() >= 2 && name[0] == '#') {
        bool hex = name[1] == 'x' || name[1] == 'X';
        std::uint32_t code = 0;
        std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) {
            return false;
        }
        for (char c : digits) {
            int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : (hex && std::isxdigit(static_cast<unsigned char>(c)))
                        ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                        : -1;
            if (d < 0) {
                return false;
            }
            // The cap is one past the last code point: it keeps the product within 32 bits and
            // still makes appendUtf8 write U+FFFD.
            code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + static_cast<std::uint32_t>(d), 0x110000);
        }
        appendUtf8(out, code);
    } else if (name == "amp") {
        out += '&';
    } else if (name == "lt") {
        out += '<';
    } else if (name == "gt") {
        out += '>';
    } else if (name == "quot") {
        out += '"';
    } else if (name == "apos") {
        out += '\'';
    } else if (name == "nbsp") {
        // An ordinary space, added after collapsing and past the caller's check for line starts,
        // so it survives beside other spaces and at the start of a line.
        out += ' ';
    } else {
        return false;
    }
    // The index moves only on success; after a false return the caller still stands on the '&' and
    // copies it.
    i = end + 1;
    return true;
}

std::string tagName(std::string_view tag) {
    // Skips the slash of a closing tag, so "/p" and "P class" both give "p". With nothing left,
    // start is npos, the loop does not run and the name is empty.
    size_t start = tag.find_first_not_of("</ ");
    std::string name;
    for (size_t k = start; k < tag.size(); ++k) {
        char c = tag[k];
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            break;
        }
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

} // namespace

std::string collapseWhiteSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inSpace = false;
    for (char c : text) {
        if (isSpace(c)) {
            if (!inSpace) {
                out += ' ';
            }
            inSpace = true;
        } else {
            out += c;
            inSpace = false;
        }
    }
    return out;
}

std::string htmlToPlainText(std::string_view html) {
    // Collapsing first turns line breaks in the source into spaces, so they do not show as breaks
    // of their own.
    std::string collapsed = collapseWhiteSpace(html);
    std::string out;
    size_t i = 0;
    while (i < collapsed.size()) {
        char c = collapsed[i];
        if (c == '<') {
            size_t end = collapsed.find('>', i);
            if (end == std::string::npos) {
                break; // an unfinished tag shows nothing
            }
            std::string name = tagName(std::string_view(collapsed).substr(i + 1, end - i - 1));
            bool closing = collapsed[i + 1] == '/';
            if (name == "br" || (name == "p" && closing) || (name == "li" && !closing)) {
                // Spaces before a break are dropped here and those after it further down: "<p>One
                // </p> <p>Two</p>" gives "One", a break and "Two".
                while (!out.empty() && out.back() == ' ') {
                    out.pop_back();
                }
                out += '\n';
            }
            i = end + 1;
        } else if (c == '&' && decodeEntity(collapsed, i, out)) {
            continue;
        } else {
            if (!(c == ' ' && (out.empty() || out.back() == '\n'))) {
                out += c;
            }
            ++i;
        }
    }
    // Also removes the break that a final closing paragraph has just added.
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) {
        out.pop_back();
    }
    return out;
}

} // namespace stage
