/*
 * Turns the XML text of a photo feed into a list of photos, taking each value from a named child
 * element. No value is checked, so a `Song` without children still gives a photo, with four empty
 * strings.
 */
#include "content/PhotoFeed.h"

#include "platform/xml/XmlReader.h"

namespace content {
namespace {

std::string trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // Only the ends are cut: " a b \n" becomes "a b", and text of blanks alone becomes empty.
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

std::string childText(const platform::XmlElement& song, std::string_view name) {
    const platform::XmlElement* child = song.child(name);
    return child ? trimmed(child->text()) : std::string();
}

Photo photoOf(const platform::XmlElement& song) {
    return {childText(song, "showImage"), childText(song, "showName"), childText(song, "showID"),
            childText(song, "showDate")};
}

} // namespace

std::optional<std::vector<Photo>> parsePhotoFeed(std::string_view body) {
    auto root = platform::XmlReader::parse(body);
    if (!root) {
        return std::nullopt;
    }
    std::vector<Photo> photos;
    // The root is tested by itself and first, which keeps document order when it is a `Song`.
    if (root->name() == "Song") {
        photos.push_back(photoOf(*root));
    }
    for (const platform::XmlElement* song : root->descendants("Song")) {
        photos.push_back(photoOf(*song));
    }
    return photos;
}

} // namespace content
