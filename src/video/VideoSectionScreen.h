#pragma once

#include "ads/AdPlacement.h"
#include "ads/VideoAdvert.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <string>
#include <vector>

namespace video {

// The video section: the name of the artist's video with a play button and a banner (frame 1), a video
// advert with a second banner (frame 2), then the hub's "newvid" frame (frame 3). `baky` returns to the
// hub's menu. The play button shows only once the network host said the artist has a video.
class VideoSectionScreen : public stage::Clip {
public:
    static constexpr const char* kNoVideoText = "Sorry no Vid";

    VideoSectionScreen();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

    static net::ServiceRequest videoRequest();

private:
    void frameStart();
    void frameAdvert();
    void frameDone();
    void showVideo(const net::ReplyVariables& reply);

    ads::AdPlacement m_startBanner;
    ads::AdPlacement m_advertBanner;
    ads::VideoAdvert m_advert;
};

} // namespace video
