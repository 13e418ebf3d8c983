#include "app/ArtistApp.h"

#include "account/AgeDrawer.h"
#include "account/AgePicker.h"
#include "account/AlertResetNotice.h"
#include "account/GenderDrawer.h"
#include "account/GenderPicker.h"
#include "account/MemberScreen.h"
#include "account/StateDrawer.h"
#include "account/StatePicker.h"
#include "ads/VideoBanner.h"
#include "shell/AppRoot.h"
#include "shell/ConnectionNotice.h"
#include "shell/ExitDrawer.h"
#include "shell/HubScreen.h"
#include "shell/ListDrawer.h"
#include "shell/NameTicker.h"
#include "video/ChannelPlayer.h"
#include "video/StreamInfoScreen.h"
#include "video/StreamPlayer.h"
#include "video/StreamViewScreen.h"
#include "video/VideoSectionScreen.h"

namespace app {

void registerArtistAppClips(stage::ClipRegistry& registry) {
    registry.add<shell::AppRoot>("AppRoot");
    registry.add<shell::ConnectionNotice>("ConnectionNotice");
    registry.add<shell::ExitDrawer>("ExitDrawer");
    registry.add<account::MemberScreen>("MemberScreen");
    registry.add<account::StateDrawer>("StateDrawer");
    registry.add<account::AgeDrawer>("AgeDrawer");
    registry.add<account::GenderDrawer>("GenderDrawer");
    registry.add<account::StatePicker>("StatePicker");
    registry.add<account::AgePicker>("AgePicker");
    registry.add<account::GenderPicker>("GenderPicker");
    registry.add<account::AlertResetNotice>("AlertResetNotice");
    registry.add<shell::HubScreen>("HubScreen");
    registry.add<shell::ListDrawer>("ListDrawer");
    registry.add<shell::NameTicker>("NameTicker");
    registry.add<ads::VideoBanner>("VideoBanner");
    registry.add<video::VideoSectionScreen>("VideoSectionScreen");
    registry.add<video::StreamInfoScreen>("StreamInfoScreen");
    registry.add<video::StreamViewScreen>("StreamViewScreen");
    registry.add<video::StreamPlayer>("StreamPlayer");
    registry.add<video::ChannelPlayer>("ChannelPlayer");
}

} // namespace app
