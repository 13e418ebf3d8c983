#pragma once

#include "music/SongEntry.h"
#include "platform/xml/XmlElement.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace music {

// A row of the music catalogue: a picture with text, handing its product id on when chosen.
struct CatalogueItem {
    std::string showID;
    std::string showName;  // HTML text
    std::string showImage; // relative to AppServicesHost
    std::string showPrice;
};

// A row of the album choice list: the album's small cover with its text.
struct AlbumChoiceItem {
    std::string artOtherID;
    std::string appNamFan;
    std::string dateFan; // HTML text
    std::string mFanID;
};

// One music feed as it arrived: every `Song` element of the document, at any depth, in document order.
// Attributes are never read; a value is the text of the song's child of that name, trimmed, and a missing
// child reads as the empty text.
class SongFeed {
public:
    // A body that is not well-formed XML gives nothing; one without songs gives an empty feed.
    static std::optional<SongFeed> parse(std::string_view body);

    std::size_t size() const { return m_songs.size(); }
    bool empty() const { return m_songs.empty(); }
    // The value of the song at that place (from 0).
    std::string value(std::size_t song, std::string_view child) const;
    // What a player shows before any row is chosen: for each name, the first such child among all songs.
    std::string firstValue(std::string_view child) const;

    // The rows of each player's list, numbered from 1 in feed order; nothing is sorted, merged or dropped.
    std::vector<SongEntry> radioRows() const;
    std::vector<SongEntry> albumTrackRows() const;
    std::vector<SongEntry> albumSongListRows() const;
    std::vector<CatalogueItem> catalogueItems() const;
    std::vector<AlbumChoiceItem> albumChoiceItems() const;

private:
    explicit SongFeed(platform::XmlElement root);
    SongEntry numberedRow(std::size_t song, std::string_view titleChild, std::string_view artistChild) const;

    // Held apart so that the song pointers, the root among them, stay valid when a feed is moved or copied.
    std::shared_ptr<const platform::XmlElement> m_root;
    std::vector<const platform::XmlElement*> m_songs;
};

// "3. Night Drive - The Artist"
std::string rowLabel(unsigned songNum, std::string_view title, std::string_view artist);

} // namespace music
