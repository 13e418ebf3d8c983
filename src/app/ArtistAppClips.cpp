#include "app/ArtistApp.h"

#include "account/AlertResetNotice.h"
#include "account/MemberScreen.h"
#include "account/Pickers.h"
#include "shell/AppRoot.h"
#include "shell/ExitDrawer.h"

namespace app {

void registerArtistAppClips(stage::ClipRegistry& registry) {
    registry.add<shell::AppRoot>("AppRoot");
    registry.add<shell::ExitDrawer>("ExitDrawer");
    registry.add<account::MemberScreen>("MemberScreen");
    registry.add<account::StateDrawer>("StateDrawer");
    registry.add<account::AgeDrawer>("AgeDrawer");
    registry.add<account::GenderDrawer>("GenderDrawer");
    registry.add<account::StatePicker>("StatePicker");
    registry.add<account::AgePicker>("AgePicker");
    registry.add<account::GenderPicker>("GenderPicker");
    registry.add<account::AlertResetNotice>("AlertResetNotice");
}

} // namespace app
