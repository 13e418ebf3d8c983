/*
 * Builds the demo artist's whole catalogue in memory from an Identity and answers lookups in it.
 * makeSampleContent fills one SampleContent, mixing fixed texts with the identity's artist id,
 * artist name and album name. The find methods and allSongs scan the stored lists in order and
 * return pointers into the object they are called on, so these stay good only while that object
 * lives and its lists are unchanged. The path methods only join strings: they neither look in the
 * catalogue nor touch the disk.
 */
#include "demohosts/SampleContent.h"

namespace demohosts {

namespace {

// Takes its arguments in a different order from the fields of SampleSong, so it assigns each one
// by name. Producer and label are the same for every song; featuring stays empty unless the last
// argument is given.
SampleSong song(std::string title, const std::string& album, int id, int durationSec, int frequencyHz,
                std::string bio, std::string featuring = {}) {
    SampleSong s;
    s.title = std::move(title);
    s.albumName = album;
    s.songId = id;
    s.durationSec = durationSec;
    s.baseFrequencyHz = frequencyHz;
    s.bio = std::move(bio);
    s.featuring = std::move(featuring);
    s.producer = "Ivo Marsh";
    s.label = "Lantern Yard Records";
    return s;
}

} // namespace

SampleContent makeSampleContent(const Identity& identity) {
    SampleContent c;
    c.identity = identity;
    const std::string& first = identity.albumName;
    const std::string second = "Harbour Lights";

    SampleAlbum a1;
    a1.name = first;
    a1.dateText = "<b>" + first + "</b><br>Released 2023";
    a1.coverColor = "0x2f4f8f";
    a1.linerNotes = "Written over one winter in a rented attic, " + first +
                    " collects nine years of songs about leaving and coming home. Recorded live to tape "
                    "with three microphones; the rain on the skylight is real.";
    a1.shareText = "Listening to " + first + " by " + identity.artistName + "!";
    // Song ids run on from one album to the next, 1 to 5 here and 6 to 9 below, so an id names one
    // song in the catalogue. The first song takes the album's own name as its title.
    a1.songs = {
        song(first, first, 1, 64, 262, "The title song, written on the night of a lunar eclipse."),
        song("Night Ferry", first, 2, 66, 294, "A crossing in the dark, counted out in lighthouse beams.",
             "The Quiet Harbour"),
        song("Glass Orchard", first, 3, 62, 330, "Bells, a broken piano and a garden made of glass."),
        song("Lanterns", first, 4, 68, 349, "For everyone who waited up."),
        song("Slow Comet", first, 5, 63, 392, "Seventy-six years is a long time to wait for a chorus."),
    };

    SampleAlbum a2;
    a2.name = second;
    a2.dateText = "<b>" + second + "</b><br>Released 2021";
    a2.coverColor = "0x8f3f2f";
    a2.linerNotes = second + " was the debut: four songs recorded in a boathouse, one take each.";
    a2.shareText = "Listening to " + second + " by " + identity.artistName + "!";
    a2.songs = {
        song(second, second, 6, 65, 220, "The boathouse song that started it all."),
        song("Tin Roof Rain", second, 7, 67, 247, "Recorded during an actual storm."),
        song("Northbound", second, 8, 62, 277, "A train song with no train in it.", "Mara Quell"),
        song("Quiet Static", second, 9, 64, 311, "Radio noise between two stations, and a voice."),
    };
    // This order decides the order of allSongs and which entry wins when a name occurs twice: a1
    // comes first, so findAlbum returns it if the identity's album is also called Harbour Lights.
    c.albums = {a1, a2};

    const std::string members = "members/" + identity.artistId;
    // The "Mix" comes first: it opens inside the app, the others in the browser.
    c.products = {
        {"102", "Night Ferry Remix Pack", "Mix", "4.99", members + "/store/102_front.jpg",
         members + "/store/102_back.jpg", "0x9f2fbf"},
        {"101", first + " (Album)", "Album", "9.99", members + "/store/101_front.jpg",
         members + "/store/101_back.jpg", "0x3f6fbf"},
        {"103", second + " (Album)", "Album", "8.99", members + "/store/103_front.jpg",
         members + "/store/103_back.jpg", "0xbf6f2f"},
        // A product the catalogue gives no type: it is bought in the browser, like every type but "Mix".
        {"104", "Live at the Harbour (Bootleg)", "", "2.99", members + "/store/104_front.jpg",
         members + "/store/104_back.jpg", "0x2f9f6f"},
    };

    // Both arrays are read with the index of the loop below, so a sixth photo needs an entry in
    // each and a higher loop bound.
    const char* photoColors[] = {"0x1f3f5f", "0x5f1f3f", "0x3f5f1f", "0x5f5f1f", "0x1f5f5f"};
    const char* photoNames[] = {"Backstage in Leeds", "Soundcheck", "The attic studio", "Tour van",
                                "Last night"};
    for (int i = 0; i < 5; ++i) {
        SamplePhoto p;
        p.id = std::to_string(i + 1);
        p.name = photoNames[i];
        p.image = members + "/photos/photo_" + std::to_string(i + 1) + ".jpg";
        // The zero is part of the literal, so the month is well formed only for photos 1 to 9: i =
        // 2 gives 2024-03-12.
        p.date = "2024-0" + std::to_string(i + 1) + "-12";
        p.time = "2" + std::to_string(i) + ":00";
        p.bio = "Photo " + std::to_string(i + 1) + " of " + identity.artistName + ".";
        p.color = photoColors[i];
        p.url = "https://example.com/photos/" + p.id;
        c.artistPhotos.push_back(p);
    }

    // The streams come round every week from the first start on, so their texts name no day or hour: the
    // date and time of the next one go beside them.
    c.streams = {
        {"Moonlight Session", 2, members + "/flyers/moonlight_session.jpg", "Live from the attic"},
        {"Harbour Lights Anniversary", 9, "", "The debut album played in full"},
    };

    c.screenAdverts = {{"ad_tour", "https://example.com/tour", "0x2060a0"},
                       {"ad_store", "https://example.com/store", "0xa06020"},
                       {"ad_radio", "https://example.com/radio", "0x20a060"}};
    c.exitAdverts = {{"exit_thanks", "https://example.com/thanks", "0x602080"},
                     {"exit_newsletter", "https://example.com/newsletter", "0x806020"}};
    c.radioCovers = {"cover_1.jpg", "cover_2.jpg", "cover_3.jpg", "cover_4.jpg"};
    c.themes = {"blue", "red", "green", "black"};
    c.theme = "blue";
    // The space after the second escape ends it: a hex digit straight after \xA9 would be read as
    // part of the escape.
    c.companyNotice = "\xC2\xA9 2024 Lantern Yard Artist Services. All rights reserved.";
    c.companySite = "https://example.com/company";
    c.biography = identity.artistName +
                  " writes small songs about big skies. Raised by the sea, trained on a second-hand "
                  "harmonium, and now touring with a band of four, " +
                  identity.artistName + " has released two albums: " + first + " and " + second + ".";
    c.brandText =
        identity.artistName + " plays Lark & Lantern guitars and sings through Hollow Reed microphones.";
    c.brandUrl = "https://example.com/brand";
    c.newsText = "New: the " + first + " tour adds three dates in autumn. Tickets on sale Friday.";
    c.videoName = first + " (live in the attic)";
    c.videoAdvertText = "Hear the new album first on Lantern Yard Radio.";
    c.videoAdvertLink = "https://example.com/video-advert";
    c.videoAdvertDurationSec = 5;
    c.infoImage = members + "/info/info.jpg";
    c.welcomeImage = members + "/info/welcome.jpg";
    c.fallbackImage = members + "/info/fallback.jpg";
    c.appVideo = members + "/video/app_video.mp4";
    c.socialLinks = {
        {"fa", "https://example.com/social/face"},    {"tw", "https://example.com/social/tweet"},
        {"yo", "https://example.com/social/tube"},    {"ins", "https://example.com/social/gram"},
        {"ama", "https://example.com/social/market"}, {"spo", "https://example.com/social/stream"},
        {"iTu", "https://example.com/social/tunes"}};
    return c;
}

// Null for another artist's id even when the album name exists, and null for an unknown name.
// Names are compared byte for byte, so case and spaces count.
const SampleAlbum* SampleContent::findAlbum(const std::string& artistId, const std::string& albumName) const {
    if (artistId != identity.artistId)
        return nullptr;
    for (const auto& album : albums)
        if (album.name == albumName)
            return &album;
    return nullptr;
}

// Searches every album, so the title alone has to tell songs apart: with a repeated title the song
// of the earlier album is returned.
const SampleSong* SampleContent::findSong(const std::string& title) const {
    for (const auto& album : albums)
        for (const auto& s : album.songs)
            if (s.title == title)
                return &s;
    return nullptr;
}

const SampleProduct* SampleContent::findProduct(const std::string& id) const {
    for (const auto& p : products)
        if (p.id == id)
            return &p;
    return nullptr;
}

// Lists the songs album by album, nine with the catalogue built above. The loops take references
// so that the pointers lead to the stored songs, not to loop copies.
std::vector<const SampleSong*> SampleContent::allSongs() const {
    std::vector<const SampleSong*> out;
    for (const auto& album : albums)
        for (const auto& s : album.songs)
            out.push_back(&s);
    return out;
}

// The album name goes in as it is, spaces included: artist id 7 and Harbour Lights give
// members/7/app_orders/Harbour Lights.
std::string SampleContent::albumFolder(const std::string& albumName) const {
    return "members/" + identity.artistId + "/app_orders/" + albumName;
}

std::string SampleContent::songFolder(const std::string& albumName) const {
    return albumFolder(albumName) + "/songs";
}

std::string SampleContent::albumPhoto(const std::string& albumName, int index) const {
    return albumFolder(albumName) + "/photos/pic_" + std::to_string(index) + ".jpg";
}

// The album is not part of the name, so songs with equal titles get the same file name: Lanterns
// with artist id 7 gives Lanterns_7.mp3.
std::string SampleContent::radioSongFile(const SampleSong& s) const {
    return s.title + "_" + identity.artistId + ".mp3";
}

} // namespace demohosts
