/*
 * Supplies one shared sound switch, created on first use, whose stop does nothing.
 */
#include "platform/SoundControl.h"

namespace platform {
namespace {

class Silence : public SoundControl {
public:
    void stopAllSound() override {}
};

} // namespace

SoundControl& soundUnavailable() {
    static Silence silence;
    return silence;
}

} // namespace platform
