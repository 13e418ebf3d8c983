#include "account/EmailRule.h"

namespace account {
namespace {

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isWord(char c) {
    return isLetter(c) || isDigit(c) || c == '_';
}
bool isPart(char c) {
    return isWord(c) || c == '.' || c == '-';
}

} // namespace

bool EmailRule::accepts(std::string_view text) {
    // Local part: a letter, then one or more part characters, up to the "@". Everything but the "@" itself
    // must be a part character, so the first "@" is the only possible split.
    const size_t at = text.find('@');
    if (at == std::string_view::npos || at < 2 || !isLetter(text[0])) {
        return false;
    }
    for (size_t i = 1; i < at; ++i) {
        if (!isPart(text[i])) {
            return false;
        }
    }
    const std::string_view domain = text.substr(at + 1);
    // The domain: a word character, one or more part characters, ".", zero or more part characters, and two
    // letters at the end. Every character of it is a part character, so only the place of the "." matters:
    // it needs at least two characters before it and two after it.
    if (domain.size() < 5 || !isWord(domain[0])) {
        return false;
    }
    for (char c : domain) {
        if (!isPart(c)) {
            return false;
        }
    }
    if (!isLetter(domain[domain.size() - 1]) || !isLetter(domain[domain.size() - 2])) {
        return false;
    }
    for (size_t dot = 2; dot + 2 < domain.size(); ++dot) {
        if (domain[dot] == '.') {
            return true;
        }
    }
    return false;
}

} // namespace account
