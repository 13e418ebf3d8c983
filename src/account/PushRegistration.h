#pragma once

#include "platform/stage/Clip.h"

#include <string>

namespace account {

// Registers the device for push notifications after a login and reports its token with the member's id.
// The service's events outlive the member screen: they keep copies of what they report and touch the
// screen only while it exists.
class PushRegistration {
public:
    struct Member {
        std::string memberId;
        std::string artistName;
        std::string artistId;
    };

    static void start(stage::Clip& memberScreen, const Member& member);
};

} // namespace account
