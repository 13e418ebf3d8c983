#pragma once

#include "ads/VideoAdvert.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <string>
#include <vector>

namespace video {

// The live section: the artist's next scheduled stream with its flyer (details), the "View This Stream"
// offer (offer), the stream itself on the StreamViewScreen (view), a video advert (advert) before the
// artist's live channel (channel), and the way out to the hub's menu (leave). The layout places the flyer
// on the details and the offer; where it goes and how large it is are the layout's.
//
// Without a scheduled stream the details hand over to the advert. When the ads host then has no advert
// either, the advert hands back to the details, which this time stay: they show that no stream is
// scheduled, with `livv` and `bigg` working, instead of sending the fan back and forth between the two.
class StreamInfoScreen : public stage::Clip {
public:
    static constexpr const char* kOfferText = "View This Stream";
    static constexpr const char* kNothingScheduledText = "No stream is scheduled right now.";

    StreamInfoScreen();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

private:
    void frameDetails();
    void frameOffer();
    void frameAdvert();
    void frameLeave();
    void showDetails(const net::ReplyVariables& reply, bool cameBackWithoutAdvert);
    void chooseStream();
    void enter(const char* label);

    ads::VideoAdvert m_advert;
    std::string m_previousLabel;
};

} // namespace video
