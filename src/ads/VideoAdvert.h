#pragma once

#include "net/ServiceClient.h"
#include "platform/stage/Countdown.h"

#include <string>
#include <string_view>

namespace stage {
class Clip;
}

namespace ads {

// Where a video advert leads, given by the screen that owns it: labels of that screen's frames for the end
// of the countdown, the back button and a reply without an advert. An empty label means "stay".
struct VideoAdvertRoute {
    std::string endLabel;
    std::string backLabel;
    std::string noAdvertLabel;
    bool removeVideoAtEnd = false;
    bool openVideoPageAtEnd = false; // the app video page for the screen's art_id, in a new browser window
};

// A video advert with its countdown, visit and back buttons: a component of the host screen clip. begin()
// is its frame-entry hook, run from the advert frame's set-up; leaving that frame stops it. The frame places
// `myVideo_1` (video), `vid_bio`, `thelink`, `long_txt` (texts), `vidbtn` and `adback` (buttons).
//
// A reply with msg "yes" fills the texts, plays `vidds` and counts `dur` seconds down in `long_txt`; at "0"
// the host's end action runs. `adback` stops the countdown, removes the video, stops all sound and goes to
// the host's back frame; it works from the moment the frame is shown, so a host whose reply never comes
// still lets the fan leave. A reply with an empty msg runs the no-advert action; any other reply does
// nothing. Replies and ticks that belong to a showing the fan has left do nothing.
class VideoAdvert {
public:
    VideoAdvert(stage::Clip& screen, VideoAdvertRoute route);
    ~VideoAdvert();
    VideoAdvert(const VideoAdvert&) = delete;
    VideoAdvert& operator=(const VideoAdvert&) = delete;

    static net::ServiceRequest request();

    // The number of ticks the countdown runs for a `dur` text. dur is meant to be whole seconds; what a host
    // sends otherwise still ends the advert, without counting below zero: a number counts its whole seconds
    // (a fraction is cut down), and anything that leaves less than one second (empty, zero, negative, a
    // fraction below one, not a number) counts one second.
    static int countdownSeconds(std::string_view dur);

    void begin();
    bool isCountingDown() const { return m_countdown.isRunning(); }
    const VideoAdvertRoute& route() const { return m_route; }

private:
    void onReply(const net::ReplyVariables& reply);
    void atZero();
    void back();
    void removeVideo();
    void moveTo(const std::string& label);

    stage::Clip& m_screen;
    VideoAdvertRoute m_route;
    stage::Countdown m_countdown;
};

} // namespace ads
