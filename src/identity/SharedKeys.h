#pragma once

#include <string_view>

namespace identity {

// The name of one shared value. Names are made only here, below: SharedValues takes nothing else, so a
// misspelt name is a compile error instead of a value that silently reads empty.
class SharedKey {
public:
    explicit consteval SharedKey(std::string_view name) : m_name(name) {}
    constexpr std::string_view name() const { return m_name; }
    constexpr bool operator==(const SharedKey&) const = default;

private:
    std::string_view m_name;
};

// Every shared value of both app bodies, named as the screens' descriptions name them.
namespace keys {

// The identity, copied at launch (the album app: from its profile).
inline constexpr SharedKey GlobalUsername{"GlobalUsername"};     // album name
inline constexpr SharedKey GlobalUsername2{"GlobalUsername2"};   // artist name
inline constexpr SharedKey GlobalUsername3{"GlobalUsername3"};   // artist id
inline constexpr SharedKey GlobalUsername_3{"GlobalUsername_3"}; // artist id, second copy
// The identity as the hub menu (the album app: its player panel) last copied it.
inline constexpr SharedKey GlobalUsername_A{"GlobalUsername_A"};
inline constexpr SharedKey GlobalUsername2_A{"GlobalUsername2_A"};
inline constexpr SharedKey GlobalUsername3_A{"GlobalUsername3_A"};
// Choices handed from one screen to the next.
inline constexpr SharedKey GlobalAPPername2{"GlobalAPPername2"}; // music product chosen in the catalogue
inline constexpr SharedKey Global_pid{"Global_pid"};             // stream chosen
inline constexpr SharedKey Global_nam{"Global_nam"};             // name of the stream chosen
inline constexpr SharedKey Global_SONG{"Global_SONG"};           // track picked in the album's song list
// The profile pickers of the sign-up form.
inline constexpr SharedKey GlobalUserstate{"GlobalUserstate"};   // state picked in the list
inline constexpr SharedKey GlobalUserstate2{"GlobalUserstate2"}; // state handed to the form
inline constexpr SharedKey GlobalAge{"GlobalAge"};
inline constexpr SharedKey Global_GEN{"Global_GEN"};
// The subscriber information.
inline constexpr SharedKey Global_sid{"Global_sid"};
inline constexpr SharedKey Global_subnam{"Global_subnam"};
inline constexpr SharedKey Global_subemal{"Global_subemal"};
inline constexpr SharedKey Global_subeState{"Global_subeState"};
inline constexpr SharedKey Global_sub_GOOGLE_ALERT{"Global_sub_GOOGLE_ALERT"};
// The address of the cover shown beside the song playing, empty when none shows: the desktop's media
// controls show it too.
inline constexpr SharedKey CoverShown{"coverShown"};

} // namespace keys
} // namespace identity
