#pragma once

#include <string_view>

namespace account {

// Whether a text is an e-mail address as the login and sign-up forms accept it: one letter; one or more of
// letter, digit, "_", "." or "-"; "@"; one letter, digit or "_"; one or more of letter, digit, "_", "." or
// "-";
// "."; zero or more of letter, digit, "_", "." or "-"; two letters that end the text. Letters are A-Z in
// either case; nothing else (a space, "+", an accented letter) may stand anywhere. Any division that fits
// counts.
class EmailRule {
public:
    static bool accepts(std::string_view text);
};

} // namespace account
