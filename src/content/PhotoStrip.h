#pragma once

#include "content/PhotoFeed.h"
#include "platform/stage/Geometry.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace stage {
class Clip;
class ScrollView;
} // namespace stage

namespace content {

// A vertical strip of photos that the fan drags and throws, built into a screen clip that owns it. The
// strip is a window onto a column of photo holders: photo k's holder sits at (holderX, firstY + k x step)
// of the strip's content, its caption at the holder's top and its picture pictureTop below, at the
// picture's own size. Dragging moves the content half the pointer's distance beyond either end, and the
// release throws it with the toolkit's throw (resistance 300, quintic ease-out, 0.3 s to 10 s), coming to
// rest inside the scroll range: top - overlap to top.
//
// Each build() is a new strip on the owner's current showing, with the feed fetched afresh; leaving the
// frame removes the strip and drops a feed still on its way.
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

    // The strip of the current showing, or nullptr before build() or after its frame was left.
    stage::ScrollView* view() const;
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
    std::weak_ptr<stage::ScrollView> m_view;
    std::vector<Photo> m_photos;
};

} // namespace content
