/*
 * Fetches a photo feed and adds a row to a kinetic list for each photo in it, with an optional
 * caption above the picture. build() empties the record and sets up the list, feedArrived() parses
 * the body, and addHolder() makes the row. The owner clip supplies the client, the log and the
 * guard on late replies, so it has to outlive the strip.
 */
#include "content/PhotoStrip.h"

#include "net/MediaUrls.h"
#include "net/ServiceClient.h"
#include "platform/stage/Clip.h"

namespace content {
namespace {

constexpr double kCaptionHeight = 24;
constexpr double kCaptionTop = 16;

} // namespace

PhotoStrip::PhotoStrip(stage::Clip& owner, Geometry geometry)
    : m_owner(owner), m_geometry(geometry),
      m_list(owner, {geometry.window, geometry.holderX, geometry.firstY, geometry.step},
             stage::StopRole::Strip) {
    m_list.setReaderLabel("Photos");
}

PhotoStrip::~PhotoStrip() = default;

// With the default firstY and a step of 290, photo 2 sits at 5.1 + 2 x 290 = 585.1.
stage::Point PhotoStrip::holderPlace(std::size_t k) const {
    return {m_geometry.holderX, m_geometry.firstY + static_cast<double>(k) * m_geometry.step};
}

void PhotoStrip::build(const std::string& feedUrl) {
    m_photos.clear();
    m_list.setUp();
    auto* client = m_owner.provided<net::ServiceClient>();
    if (!client) {
        m_owner.log(m_owner.className() + ": no service client; the photo strip stays empty");
        return;
    }
    client->fetch(feedUrl, m_owner.whileShowing(), [this](const std::string& body) { feedArrived(body); });
}

void PhotoStrip::feedArrived(const std::string& body) {
    auto photos = parsePhotoFeed(body);
    if (!photos) {
        m_owner.log(m_owner.className() + ": the photo feed is not XML");
        return;
    }
    for (const Photo& photo : *photos) {
        // The size before the push is the new photo's index, so the first holder is "photo0";
        // pushing first would shift every name by one.
        addHolder(m_photos.size(), photo);
        m_photos.push_back(photo);
    }
}

void PhotoStrip::addHolder(std::size_t k, const Photo& photo) {
    auto* client = m_owner.provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    auto holder = std::make_shared<stage::Clip>();
    holder->setName("photo" + std::to_string(k));
    m_list.addRow(holder);

    // The caption fills the band above the picture, inside the window's width.
    const double captionWidth = std::max(0.0, m_geometry.window.width - m_geometry.holderX - 8);
    // The caption ends at 16 + 24 = 40, so the default pictureTop of 50 leaves room for it, while
    // a value under 40 drops it. A photo without a name has no caption either, but its picture
    // keeps the same place.
    if (!photo.showName.empty() && m_geometry.pictureTop >= kCaptionTop + kCaptionHeight) {
        auto caption = std::make_shared<stage::TextField>();
        caption->setName("caption");
        caption->setStyleName("photo_caption");
        caption->setPosition(0, kCaptionTop);
        caption->setSize(captionWidth, kCaptionHeight);
        caption->setText(photo.showName);
        holder->addChild(caption, stage::ChildLifetime::Clip);
    }
    auto picture = std::make_shared<stage::PictureHolder>();
    picture->setName("picture");
    picture->setPosition(0, m_geometry.pictureTop);
    holder->addChild(picture, stage::ChildLifetime::Clip);
    picture->load(net::urls::relativeFile(client->hosts(), photo.showImage));
}

} // namespace content
