#pragma once

#include <string>
#include <vector>

namespace demohosts {

// Which artist the demo serves; the app's build defaults unless overridden on the command line.
struct Identity {
    std::string artistId;
    std::string artistName;
    std::string albumName;
};

struct SampleSong {
    std::string title;
    std::string albumName;
    std::string bio;
    std::string featuring;
    std::string producer;
    std::string label;
    int songId = 0;
    int durationSec = 0;
    int baseFrequencyHz = 0;
};

struct SampleAlbum {
    std::string name;
    std::string dateText;
    std::string linerNotes;
    std::string shareText;
    std::string coverColor;
    std::vector<SampleSong> songs;
};

struct SampleProduct {
    std::string id;
    std::string name;
    std::string type;
    std::string price;
    std::string frontImage; // relative to the app services root
    std::string backImage;
    std::string color;
};

struct SamplePhoto {
    std::string id;
    std::string name;
    std::string image; // relative to the app services root
    std::string date;
    std::string time;
    std::string bio;
    std::string color;
    std::string url;
};

struct SampleAdvert {
    std::string name;
    std::string link;
    std::string color;
};

struct SampleStream {
    std::string name;
    int startsInDays = 0;
    std::string flyer; // empty: no flyer
    std::string info;
};

// The whole catalogue of the fictional artist: albums and songs, store products, photo strips,
// adverts, radio covers and the fixed texts. Built from the identity alone, so it is the same on
// every start; the media files it names are generated once into the data folder.
struct SampleContent {
    Identity identity;
    std::vector<SampleAlbum> albums;
    std::vector<SampleProduct> products;
    std::vector<SamplePhoto> artistPhotos;
    std::vector<SampleStream> streams;
    std::vector<SampleAdvert> screenAdverts;
    std::vector<SampleAdvert> exitAdverts;
    std::vector<std::string> radioCovers; // file names under the radio host's /songs/
    std::vector<std::string> themes;
    std::string theme;
    std::string companyNotice;
    std::string companySite;
    std::string biography;
    std::string brandText;
    std::string brandUrl;
    std::string newsText;
    std::string videoName;
    std::string videoAdvertText;
    std::string videoAdvertLink;
    int videoAdvertDurationSec = 0;
    std::string infoImage;                                        // receiving_info picture
    std::string welcomeImage;                                     // giving_info picture
    std::string fallbackImage;                                    // what_pic picture
    std::string appVideo;                                         // the app video page's clip
    std::vector<std::pair<std::string, std::string>> socialLinks; // reply key, address

    const SampleAlbum* findAlbum(const std::string& artistId, const std::string& albumName) const;
    const SampleSong* findSong(const std::string& title) const;
    const SampleProduct* findProduct(const std::string& id) const;
    std::vector<const SampleSong*> allSongs() const;

    // Paths relative to the app services root.
    std::string albumFolder(const std::string& albumName) const;
    std::string songFolder(const std::string& albumName) const;
    std::string albumPhoto(const std::string& albumName, int index) const;
    // File name under the radio host's /songs/ folder.
    std::string radioSongFile(const SampleSong& song) const;
};

SampleContent makeSampleContent(const Identity& identity);

} // namespace demohosts
