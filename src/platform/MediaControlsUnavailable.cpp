/*
 * Gives platforms without desktop media controls one shared object that ignores every call, so a
 * session runs unchanged on them.
 */
#include "platform/MediaControls.h"

namespace platform {
namespace {

class UnavailableMediaControls : public MediaControls {
public:
    void setCommands(MediaCommands) override {}
    void publish(const MediaState&) override {}
    void seeked(std::int64_t) override {}
};

} // namespace

MediaControls& mediaControlsUnavailable() {
    static UnavailableMediaControls controls;
    return controls;
}

} // namespace platform
