#pragma once

#include "content/PhotoFeed.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/KineticList.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace content {

// A vertical strip of photos that the fan drags and throws, built into a screen clip that owns it: a
// stage::KineticList whose rows are photo holders. Photo k's holder sits at (holderX, firstY + k x step) of
// the list's content, its caption at the holder's top and its picture pictureTop below, at the picture's
// own size. Dragging and throwing are the kinetic list's: half the pointer's distance beyond either end, and
// on release a throw with resistance 300, a quintic ease-out, 0.3 s to 10 s plus at most 1 s of overshoot,
// resting between top - overlap and top.
//
// Each build() is a new strip with the feed fetched afresh; a feed still on its way when the owner's frame
// changes is dropped.
class PhotoStrip {
public:
    struct Geometry {
        stage::Rect window; // in the owner's coordinates
        double step = 0;    // between the tops of two holders
        double holderX = 47.05;
        double firstY = 5.1;
        double pictureTop = 50;
    };

    PhotoStrip(stage::Clip& owner, Geometry geometry);
    ~PhotoStrip();
    PhotoStrip(const PhotoStrip&) = delete;
    PhotoStrip& operator=(const PhotoStrip&) = delete;

    // Places a new strip over the window and fetches the photo feed into it: holders are added in feed
    // order as the feed arrives, and each picture shows when it has loaded. A feed that is not XML, or
    // without photos, leaves the strip empty.
    void build(const std::string& feedUrl);

    // The kinetic list the photos are rows of; its window shows once build() ran.
    stage::KineticList& list() { return m_list; }
    const stage::KineticList& list() const { return m_list; }
    // Photos placed so far.
    const std::vector<Photo>& photos() const { return m_photos; }
    const Geometry& geometry() const { return m_geometry; }

    // Where photo k's holder sits in the strip's content.
    stage::Point holderPlace(std::size_t k) const;

private:
    void feedArrived(const std::string& body);
    void addHolder(std::size_t k, const Photo& photo);

    stage::Clip& m_owner;
    Geometry m_geometry;
    stage::KineticList m_list;
    std::vector<Photo> m_photos;
};

} // namespace content
