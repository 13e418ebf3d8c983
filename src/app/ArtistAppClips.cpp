/*
 * Fills the registry that ties class names to the C++ types behind them. ArtistApp calls this in
 * its constructor before it makes the stage, and later checks its layouts against the same
 * registry. Three forms of entry are used: add for a class with its own type, addPart for a name
 * that brings only a list of controls, and addVariant for a type registered under several names
 * with a different argument.
 */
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
#include "community/CommentForm.h"
#include "community/CommentsList.h"
#include "community/NewsPanel.h"
#include "community/SocialLinksDrawer.h"
#include "content/AppCard.h"
#include "content/ArtistInfoPanel.h"
#include "content/PhotoGalleryScreen.h"
#include "music/AlbumChoiceList.h"
#include "music/MusicCatalogueList.h"
#include "music/RadioCoverRotator.h"
#include "music/RadioPlayer.h"
#include "music/SharedParts.h"
#include "shell/AppRoot.h"
#include "shell/ConnectionNotice.h"
#include "shell/ExitDrawer.h"
#include "shell/HubScreen.h"
#include "shell/ListDrawer.h"
#include "shell/NameTicker.h"
#include "shell/ThemeBackground.h"
#include "video/ChannelPlayer.h"
#include "video/StreamInfoScreen.h"
#include "video/StreamPlayer.h"
#include "video/StreamViewScreen.h"
#include "video/VideoSectionScreen.h"
#include "web/MerchPage.h"
#include "web/ProgramPage.h"
#include "web/StoreScreen.h"

namespace app {

void registerArtistAppClips(stage::ClipRegistry& registry) {
    // This name must equal kRootClass in ArtistApp.cpp, which launch() passes to setRoot and the
    // first-screen check starts from. Both are plain strings, so the compiler does not notice when
    // they differ.
    registry.add<shell::AppRoot>("AppRoot");
    registry.add<shell::ConnectionNotice>("ConnectionNotice");
    registry.add<shell::ThemeBackground>("ThemeBackground");
    registry.add<shell::ExitDrawer>("ExitDrawer");
    registry.add<account::MemberScreen>("MemberScreen");
    registry.add<web::StoreScreen>("StoreScreen");
    registry.add<music::MusicCatalogueList>("MusicCatalogueList");
    registry.add<content::AppCard>("AppCard");
    registry.add<community::SocialLinksDrawer>("SocialLinksDrawer");
    registry.add<community::NewsPanel>("NewsPanel");
    registry.add<content::PhotoGalleryScreen>("PhotoGalleryScreen");
    registry.add<content::ArtistInfoPanel>("ArtistInfoPanel");
    registry.add<web::MerchPage>("MerchPage");
    registry.add<web::ProgramPage>("ProgramPage");
    // State, age and gender each have a drawer and a picker under separate names, so adding or
    // renaming one of them means looking at two lines.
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
    registry.add<music::AlbumChoiceList>("AlbumChoiceList");
    registry.add<music::RadioPlayer>("RadioPlayer");
    registry.add<music::RadioCoverRotator>("RadioCoverRotator");
    // The album app calls this as well, on a registry of its own, so a change to the shared parts
    // reaches both apps.
    music::registerSharedParts(registry);
    // RadioPlayer itself lists the controls of these two parts, so a control its code starts to
    // need is added there and not here.
    registry.addPart("RadioSongInfo", music::RadioPlayer::songInfoControls());
    registry.addPart("RadioCredits", music::RadioPlayer::creditControls());
    // The same two types serve both walls, and only the WallKind given here tells them apart. Name
    // and kind must agree: with Stream on this line, a layout asking for RadioCommentsList would
    // get a list built for the stream wall.
    registry.addVariant<community::CommentsList>("RadioCommentsList", community::WallKind::Radio);
    registry.addVariant<community::CommentForm>("RadioCommentForm", community::WallKind::Radio);
    registry.addVariant<community::CommentsList>("StreamCommentsList", community::WallKind::Stream);
    registry.addVariant<community::CommentForm>("StreamCommentForm", community::WallKind::Stream);
    registry.add<video::VideoSectionScreen>("VideoSectionScreen");
    registry.add<video::StreamInfoScreen>("StreamInfoScreen");
    registry.add<video::StreamViewScreen>("StreamViewScreen");
    registry.add<video::StreamPlayer>("StreamPlayer");
    registry.add<video::ChannelPlayer>("ChannelPlayer");
}

} // namespace app
