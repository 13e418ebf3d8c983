#pragma once

#include "ads/VideoAdvert.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <string>
#include <vector>

namespace video {

// The chosen stream: frame 1 asks whether it is watched in the app (otherwise its web page opens for the
// member), frame 2 runs a video advert, frame 3 counts a view and shows the StreamPlayer, frame 4 leaves the
// live section through the StreamInfoScreen's frame 6.
class StreamViewScreen : public stage::Clip {
public:
    static constexpr const char* kOnItsPageText = "This stream plays on its web page, opened for you.";

    StreamViewScreen();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

    static net::ServiceRequest checkRequest(const std::string& artistId);
    static net::ServiceRequest countRequest(const std::string& artistId, const std::string& streamId);

private:
    void frameCheck();
    void frameAdvert();
    void frameWatch();
    void frameLeave();
    void openStreamPage();

    ads::VideoAdvert m_advert;
};

} // namespace video
