/*
 * Turns a feed body into rows for the song lists and the catalogue. parse reads the XML and hands
 * the tree to the constructor, which gathers pointers to the songs inside it; the row builders
 * then walk those pointers by index and read text through value. Song index i becomes row i in the
 * builders, and the number shown is i + 1. Missing data comes out as empty text rather than an
 * error, so a caller cannot tell an absent child from a blank one.
 */
#include "music/SongFeed.h"

#include "platform/xml/XmlReader.h"

namespace music {
namespace {

// Strips spaces, tabs and line breaks from both ends and keeps those inside, so "  a b " becomes
// "a b". On blank text the first loop runs begin up to end, and the result is empty.
std::string trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && isSpace(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string childText(const platform::XmlElement& song, std::string_view child) {
    const platform::XmlElement* found = song.child(child);
    return found ? trimmed(found->text()) : std::string();
}

} // namespace

// The pieces are joined even when empty, so number 3 without title or artist gives "3.  - ".
std::string rowLabel(unsigned songNum, std::string_view title, std::string_view artist) {
    std::string label = std::to_string(songNum);
    label += ". ";
    label += title;
    label += " - ";
    label += artist;
    return label;
}

// The tree goes to the heap before pointers into it are taken; m_songs must not outlive m_root.
SongFeed::SongFeed(platform::XmlElement root)
    : m_root(std::make_shared<const platform::XmlElement>(std::move(root))) {
    // The root itself may be a song, as a descendant search would not find it.
    if (m_root->name() == "Song") {
        m_songs.push_back(m_root.get());
    }
    for (const platform::XmlElement* song : m_root->descendants("Song")) {
        m_songs.push_back(song);
    }
}

// The tree is moved into the feed, as nothing here needs it afterwards.
std::optional<SongFeed> SongFeed::parse(std::string_view body) {
    auto root = platform::XmlReader::parse(body);
    if (!root) {
        return std::nullopt;
    }
    return SongFeed(std::move(*root));
}

std::string SongFeed::value(std::size_t song, std::string_view child) const {
    return song < m_songs.size() ? childText(*m_songs[song], child) : std::string();
}

// The search stops at the first song that has the child at all, so a blank child there gives empty
// text even if a later song has a filled one.
std::string SongFeed::firstValue(std::string_view child) const {
    for (const platform::XmlElement* song : m_songs) {
        if (song->child(child)) {
            return childText(*song, child);
        }
    }
    return {};
}

// Index 2 gives songNum 3. songString keeps the bare title, while label carries the number and
// artist for display.
SongEntry SongFeed::numberedRow(std::size_t song, std::string_view titleChild,
                                std::string_view artistChild) const {
    SongEntry row;
    row.songNum = static_cast<unsigned>(song + 1);
    row.songString = value(song, titleChild);
    row.label = rowLabel(row.songNum, row.songString, value(song, artistChild));
    return row;
}

std::vector<SongEntry> SongFeed::radioRows() const {
    std::vector<SongEntry> rows;
    for (std::size_t i = 0; i < m_songs.size(); ++i) {
        SongEntry row = numberedRow(i, "songTitle", "songArtist");
        row.Artist = value(i, "songArtist");
        row.SID = value(i, "songArtistID");
        // The child is looked up with this exact spelling; a name without a match would quietly
        // leave STRID empty.
        row.STRID = value(i, "songStremID");
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<SongEntry> SongFeed::albumTrackRows() const {
    std::vector<SongEntry> rows;
    for (std::size_t i = 0; i < m_songs.size(); ++i) {
        SongEntry row = numberedRow(i, "songTitle", "songArtist");
        row.Artist = value(i, "songArtist");
        row.Album = value(i, "songAlbum");
        rows.push_back(std::move(row));
    }
    return rows;
}

// Row i can be filled from song i because albumTrackRows makes one row per song in the same order.
// Skipping or sorting songs there would put notes and paths on the wrong rows.
std::vector<SongEntry> SongFeed::albumSongListRows() const {
    std::vector<SongEntry> rows = albumTrackRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].Bio = value(i, "songBio");
        rows[i].Path = value(i, "songPath");
    }
    return rows;
}

std::vector<CatalogueItem> SongFeed::catalogueItems() const {
    std::vector<CatalogueItem> items;
    for (std::size_t i = 0; i < m_songs.size(); ++i) {
        // The braces fill CatalogueItem by position. All four fields are strings, so a changed
        // order would still compile and put the values in the wrong fields.
        items.push_back(
            {value(i, "showID"), value(i, "showName"), value(i, "showImage"), value(i, "showPrice")});
    }
    return items;
}

std::vector<AlbumChoiceItem> SongFeed::albumChoiceItems() const {
    std::vector<AlbumChoiceItem> items;
    for (std::size_t i = 0; i < m_songs.size(); ++i) {
        // Filled by position too, so this order must follow the fields of AlbumChoiceItem.
        items.push_back(
            {value(i, "artOtherID"), value(i, "appNamFan"), value(i, "dateFan"), value(i, "mFanID")});
    }
    return items;
}

} // namespace music
