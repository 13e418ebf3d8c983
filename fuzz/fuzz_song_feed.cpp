// Feed rows: whatever the document, each player's list holds one row per `Song` element (the root included),
// numbered from 1 in document order, each field the trimmed text of that song's first child of its name.
// The expected values come from a walk of the target's own over the parsed tree.
#include "music/SongFeed.h"
#include "platform/xml/XmlReader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Appends an element before it visits the children, so the list comes out in document order, and a
// Song nested in another Song gets its own place after the outer one. The pointers refer into the
// tree, which must outlive the list.
void collectSongs(const platform::XmlElement& element, std::vector<const platform::XmlElement*>& out) {
    if (element.name() == "Song") {
        out.push_back(&element);
    }
    for (const auto& child : element.children()) {
        collectSongs(child, out);
    }
}

// Only the first child of the name counts: if its text is blank the answer is empty, even when a
// later child of the same name has text.
std::string expectedField(const platform::XmlElement& song, std::string_view name) {
    for (const auto& child : song.children()) {
        if (child.name() == name) {
            const std::string& text = child.text();
            const auto first = text.find_first_not_of(" \t\r\n");
            if (first == std::string::npos) {
                return {};
            }
            // At least one character is not blank here, so the second search finds something. For
            // " ab " the first is 1 and the last is 2, which keeps two characters.
            return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
        }
    }
    return {};
}

void require(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

// Holds for the three row kinds that carry a label. Index 0 must give number 1 and a label that
// starts with "1. "; the prefix is checked apart from rowLabel, so a slip in that function shows
// as well.
void checkNumbering(const music::SongEntry& row, std::size_t index, const platform::XmlElement& song) {
    require(row.songNum == index + 1);
    require(row.songString == expectedField(song, "songTitle"));
    require(row.label == music::rowLabel(row.songNum, row.songString, expectedField(song, "songArtist")));
    require(row.label.starts_with(std::to_string(index + 1) + ". "));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto feed = music::SongFeed::parse(body);
    const auto tree = platform::XmlReader::parse(body);
    // Both parsers read the same bytes and must agree on whether they form a document. Past this
    // check a feed implies a tree, which is what makes *tree valid below.
    require(feed.has_value() == tree.has_value());
    if (!feed) {
        return 0;
    }
    std::vector<const platform::XmlElement*> songs;
    collectSongs(*tree, songs);
    require(feed->size() == songs.size());
    require(feed->empty() == songs.empty());

    const auto radio = feed->radioRows();
    const auto tracks = feed->albumTrackRows();
    const auto songList = feed->albumSongListRows();
    const auto catalogue = feed->catalogueItems();
    const auto choices = feed->albumChoiceItems();
    // The loop indexes every list by the position in songs, so the sizes have to match before it
    // starts.
    require(radio.size() == songs.size() && tracks.size() == songs.size() && songList.size() == songs.size());
    require(catalogue.size() == songs.size() && choices.size() == songs.size());

    for (std::size_t i = 0; i < songs.size(); ++i) {
        const platform::XmlElement& song = *songs[i];
        checkNumbering(radio[i], i, song);
        require(radio[i].SID == expectedField(song, "songArtistID"));
        require(radio[i].STRID == expectedField(song, "songStremID"));
        checkNumbering(tracks[i], i, song);
        require(tracks[i].Artist == expectedField(song, "songArtist"));
        require(tracks[i].Album == expectedField(song, "songAlbum"));
        checkNumbering(songList[i], i, song);
        // The track row was compared with the tree just above, so agreeing with it is enough.
        require(songList[i].Artist == tracks[i].Artist && songList[i].Album == tracks[i].Album);
        require(songList[i].Bio == expectedField(song, "songBio"));
        require(songList[i].Path == expectedField(song, "songPath"));
        require(catalogue[i].showID == expectedField(song, "showID"));
        require(catalogue[i].showName == expectedField(song, "showName"));
        require(catalogue[i].showImage == expectedField(song, "showImage"));
        require(catalogue[i].showPrice == expectedField(song, "showPrice"));
        require(choices[i].artOtherID == expectedField(song, "artOtherID"));
        require(choices[i].appNamFan == expectedField(song, "appNamFan"));
        require(choices[i].dateFan == expectedField(song, "dateFan"));
        require(choices[i].mFanID == expectedField(song, "mFanID"));
    }
    // One past the last row must read as empty text; with no songs at all this asks for row 0.
    require(feed->value(songs.size(), "songTitle").empty());

    // Before any row is chosen a player shows, per name, the first song that has such a child.
    for (std::string_view name : {"songTitle", "songArtist", "songPath"}) {
        std::string first;
        for (const platform::XmlElement* song : songs) {
            // Having the child is what decides, not having text in it: with titles " " and "A" the
            // expected value is empty.
            if (song->child(name)) {
                first = expectedField(*song, name);
                break;
            }
        }
        require(feed->firstValue(name) == first);
    }
    return 0;
}
