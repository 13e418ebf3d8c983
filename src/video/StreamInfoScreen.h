#pragma once

#include "ads/VideoAdvert.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <memory>
#include <vector>

namespace video {

// The live section: the artist's next scheduled stream with its flyer (frame 1), the "View This Stream"
// offer (frame 2), the stream itself on the StreamViewScreen (frame 3), a video advert (frame 4) before the
// artist's live channel (frame 5), and the way out to the hub's menu (frame 6).
//
// Without a scheduled stream frame 1 hands over to the advert. When the ads host then has no advert either,
// the advert hands back to frame 1, which this time stays: it shows that no stream is scheduled, with
// `livv` and `bigg` working, instead of sending the fan back and forth between the two frames.
class StreamInfoScreen : public stage::Clip {
public:
    static constexpr const char* kOfferText = "View This Stream";
    static constexpr const char* kNothingScheduledText = "No stream is scheduled right now.";
    static constexpr double kFlyerX = 35.1;
    static constexpr double kFlyerY = -41.6;
    // The flyer is scaled down into this area, keeping its proportions.
    static constexpr double kFlyerWidth = 410;
    static constexpr double kFlyerHeight = 330;

    StreamInfoScreen();
    static std::vector<stage::ControlRequirement> requiredControls();

private:
    void frameDetails();
    void frameOffer();
    void frameAdvert();
    void frameLeave();
    void showDetails(const net::ReplyVariables& reply, bool cameBackWithoutAdvert);
    void chooseStream();
    void putFlyerHolder();
    void removeFlyer();
    void enter(int frame);

    ads::VideoAdvert m_advert;
    std::weak_ptr<stage::PictureHolder> m_flyer;
    int m_previousFrame = 0;
};

} // namespace video
