/*
 * Walks the app through a fixed list of steps (presses, typing, drags, jumps and waits on controls
 * found by path) and saves screenshots at named steps. road() builds the list; start() arms a
 * timer, and poll() looks at the current step until its condition holds, carries it out and hands
 * the result to finishStep(), which takes the picture and calls advance(). A step that cannot be
 * done is logged and skipped, and the tour goes on. m_index and m_waitedMs belong to the current
 * step, so a picture must be taken before advance() changes them.
 */
#include "qt/Tour.h"

#include <QDir>

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace qtplatform {

namespace {

// Gives nullptr both when nothing is at the path and when the object there is not a clip.
const stage::Clip* clipAt(stage::Stage& stage, const std::string& path) {
    return dynamic_cast<const stage::Clip*>(stage.findByPath(path));
}

} // namespace

Tour::Tour(AutomationDriver& driver, stage::Stage& stage, platform::DebugLog& log, std::string folder,
           std::vector<Step> steps)
    : m_driver(driver), m_stage(stage), m_log(log), m_folder(std::move(folder)), m_steps(std::move(steps)) {
    // With a single-shot timer the next poll comes only when some step asks for it, so none
    // arrives while a drag or a settling delay is under way.
    m_timer.setSingleShot(true);
}

namespace {

// The store: its list, the "Mix" product with its card turned, its purchase page in the page viewer; the
// program page; the gallery with its strip dragged; the artist's about frame with its info picture, the open
// social-links drawer and the open news panel.
void appendStoreSteps(std::vector<Tour::Step>& steps, const std::string& hub) {
    using Action = Tour::Action;
    // A step reads: picture name (empty for no picture), action, path, value. The value is a label
    // for WaitLabel and Goto, milliseconds for Pause, the text for Type, and DX,DY,MS for Drag.
    const std::string store = hub + "/StoreScreen";
    const std::string mix = store + "/catalogue/kinetic/content/product_0";
    const std::string gallery = hub + "/PhotoGalleryScreen";
    const std::string social = hub + "/SocialLinksDrawer";
    const std::string news = hub + "/NewsPanel";
    const std::vector<Tour::Step> road = {
        {"", Action::Press, hub + "/chang/chag_btn", ""},
        {"", Action::WaitLabel, hub + "/chang", "open"},
        {"", Action::Press, hub + "/chang/art_list", ""},
        {"", Action::WaitShown, mix, ""},
        {"22-store-list", Action::Pause, "", "1500"},
        {"", Action::Press, mix, ""},
        {"", Action::WaitLabel, store, "detail"},
        {"23-product", Action::Pause, "", "1500"},
        {"", Action::Press, store + "/AppCard/card", ""},
        {"", Action::WaitLabel, store + "/AppCard", "back"},
        {"24-product-card-turned", Action::Pause, "", "1500"},
        {"", Action::Press, store + "/dload", ""},
        {"", Action::WaitLabel, store, "purchase"},
        {"25-purchase-page", Action::Pause, "", "3000"},
        {"", Action::Press, store + "/bbc", ""},
        {"", Action::WaitLabel, store, "detail"},
        {"", Action::Goto, hub, "menu"},
        {"", Action::Press, hub + "/chang/chag_btn", ""},
        {"", Action::WaitLabel, hub + "/chang", "open"},
        {"", Action::Press, hub + "/chang/closs", ""},
        {"26-program-page", Action::Pause, "", "3000"},
        {"", Action::Press, hub + "/ProgramPage/bbc", ""},
        {"", Action::Press, hub + "/gallery_btn", ""},
        {"", Action::WaitShown, gallery + "/kinetic/content/photo0", ""},
        {"", Action::Pause, "", "1500"},
        {"", Action::Drag, gallery + "/kinetic", "0,-260,400"},
        {"27-gallery", Action::Pause, "", "1200"},
        {"", Action::Press, gallery + "/bicc", ""},
        {"", Action::Press, hub + "/about_btn", ""},
        {"28-artist-info", Action::Pause, "", "1500"},
        {"", Action::Press, social + "/mbut", ""},
        {"", Action::WaitLabel, social, "open"},
        {"29-social-links", Action::Pause, "", "800"},
        {"", Action::Press, social + "/ext", ""},
        {"", Action::WaitLabel, social, "closed"},
        {"", Action::Press, news + "/drop", ""},
        {"", Action::WaitLabel, news, "open"},
        {"30-news", Action::Pause, "", "1000"},
        {"", Action::Press, news + "/ext", ""},
        {"", Action::WaitLabel, news, "closed_again"},
        {"", Action::Goto, hub, "menu"},
    };
    // The last of these steps puts the hub back on its menu label, where the video steps in road()
    // take over.
    steps.insert(steps.end(), road.begin(), road.end());
}

// From the album menu: the song list playing with a like taken and the share panel open, the player panel
// in each of its views with the photo strip dragged, and the way back to the hub's menu.
void appendAlbumPlayerSteps(std::vector<Tour::Step>& steps, const std::string& hub) {
    using Action = Tour::Action;
    // These steps need the album at its menu label, as the steps pushed before the call in road()
    // leave it.
    const std::string list = hub + "/album_list";
    const std::string album = list + "/AlbumAppRoot";
    const std::string songs = album + "/SongListPlayer";
    const std::string panel = album + "/AlbumPlayerPanel";
    const std::string strip = panel + "/AlbumPhotosScreen/kinetic";
    const std::vector<Tour::Step> road = {
        {"", Action::Press, album + "/play_txt", ""},
        {"", Action::WaitLabel, album, "songs"},
        {"", Action::Pause, "", "1000"},
        {"", Action::Press, songs + "/list", ""},
        {"", Action::WaitLabel, songs, "playing"},
        {"17-song-list-playing", Action::Pause, "", "3000"},
        {"", Action::WaitLabel, songs + "/likes", "offered"},
        {"", Action::Press, songs + "/likes/like", ""},
        {"", Action::WaitLabel, songs + "/likes", "liked"},
        {"", Action::WaitLabel, songs + "/share", "offered"},
        {"", Action::Press, songs + "/share/shar", ""},
        {"", Action::WaitLabel, songs + "/share", "open"},
        {"18-song-liked-and-shared", Action::Pause, "", "1000"},
        {"", Action::Press, songs + "/share/ext", ""},
        {"", Action::Press, album + "/backagain", ""},
        {"", Action::WaitLabel, album, "menu"},
        {"", Action::Press, album + "/music", ""},
        {"", Action::WaitLabel, panel, "player"},
        {"19-album-player", Action::Pause, "", "3000"},
        {"", Action::Press, panel + "/bio", ""},
        {"", Action::WaitLabel, panel, "notes"},
        {"20-liner-notes", Action::Pause, "", "1000"},
        {"", Action::Press, panel + "/photo", ""},
        {"", Action::WaitShown, strip + "/content/photo1", ""},
        {"", Action::Drag, strip, "0,-260,300"},
        {"21-photo-strip-dragged", Action::Pause, "", "1500"},
        {"", Action::Press, album + "/back", ""},
        {"", Action::Press, list + "/cback", ""},
        {"", Action::WaitLabel, hub, "menu"},
    };
    // They end by waiting for the hub's menu label, which the store steps start from.
    steps.insert(steps.end(), road.begin(), road.end());
}

} // namespace

// Builds the whole walk in playing order. The blocks depend on one another: each starts on the
// screen the one before leaves, mostly the hub at its menu label, so a block that is moved or
// added has to end where the next one begins.
std::vector<Tour::Step> Tour::road() {
    const std::string member = "AppRoot/MemberScreen";
    const std::string hub = "AppRoot/HubScreen";
    std::vector<Step> steps = {
        {"", Action::WaitShown, "AppRoot", ""},
        {"01-launch", Action::Pause, "", "1500"},
        {"", Action::WaitShown, member + "/log_btn", ""},
        {"02-welcome", Action::Pause, "", "500"},
        {"", Action::Press, member + "/sign", ""},
        {"03-sign-up", Action::Pause, "", "500"},
        {"", Action::Goto, member, "check"},
        {"", Action::WaitShown, member + "/log_btn", ""},
        {"", Action::Press, member + "/log_btn", ""},
        {"04-login", Action::WaitShown, member + "/email", ""},
        {"", Action::Type, member + "/email", "fan@example.com"},
        {"05-login-filled", Action::Type, member + "/password_txt", "demo-pass"},
        {"", Action::Press, member + "/submit_btn", ""},
        {"", Action::WaitLabel, "AppRoot", "start"},
        {"06-hub", Action::WaitShown, hub, ""},
    };
    const std::vector<std::pair<std::string, std::string>> sections = {
        {"vid", "07-video"},      {"liv", "08-live"},      {"photo", "09-photos"},
        {"bio2", "10-biography"}, {"artist", "11-artist"}, {"order", "12-merch-page"},
    };
    // The pair "vid", "07-video" becomes three steps: a press on AppRoot/HubScreen/vid, a pause of
    // 500 ms saved as 07-video.png, and a jump of the hub to its menu label, ready for the next
    // button.
    for (const auto& [button, shot] : sections) {
        steps.push_back({"", Action::Press, hub + "/" + button, ""});
        steps.push_back({shot, Action::Pause, "", "500"});
        steps.push_back({"", Action::Goto, hub, "menu"});
    }
    // The radio playing, its meters up, with the fan's comment on the wall after the next refresh.
    const std::string radio = hub + "/RadioPlayer";
    const std::string form = hub + "/RadioCommentForm";
    steps.push_back({"", Action::Press, hub + "/radio_btn", ""});
    // The comment is typed after this wait because Type itself asks only that the field exists,
    // not that the radio is playing.
    steps.push_back({"", Action::WaitLabel, radio, "playing"});
    steps.push_back({"", Action::Type, form + "/com", "Loving this one!"});
    steps.push_back({"", Action::Press, form + "/sub", ""});
    steps.push_back({"13-radio", Action::Pause, "", "4000"});
    steps.push_back({"", Action::Press, hub + "/back_rad", ""});

    // The album list from the menu's list drawer, an album's menu and its back cover, and the way back.
    const std::string list = hub + "/album_list";
    const std::string album = list + "/AlbumAppRoot";
    steps.push_back({"", Action::Press, hub + "/chang/chag_btn", ""});
    // A press waits for its control to exist, not to be shown, so the drawer's open label is
    // waited for before one of its buttons is pressed.
    steps.push_back({"", Action::WaitLabel, hub + "/chang", "open"});
    steps.push_back({"", Action::Press, hub + "/chang/my_list", ""});
    steps.push_back({"", Action::WaitShown, list + "/kinetic/content/album_1", ""});
    steps.push_back({"14-album-list", Action::Pause, "", "1200"});
    steps.push_back({"", Action::Press, list + "/kinetic/content/album_0", ""});
    steps.push_back({"", Action::WaitLabel, album, "menu"});
    steps.push_back({"15-album-menu", Action::Pause, "", "1500"});
    steps.push_back({"", Action::Press, album + "/back_cov", ""});
    steps.push_back({"16-album-back-cover", Action::Pause, "", "1500"});
    steps.push_back({"", Action::Press, album + "/bck_btn", ""});
    steps.push_back({"", Action::WaitLabel, album, "menu"});
    // The order of these two calls matters: the first starts in the album's menu and returns to
    // the hub, from where the second opens the drawer.
    appendAlbumPlayerSteps(steps, hub);
    appendStoreSteps(steps, hub);
    // The video section with its video's name, its advert, then the hub's video advert with its countdown.
    const std::string videos = hub + "/VideoSectionScreen";
    steps.push_back({"", Action::Press, hub + "/vid", ""});
    steps.push_back({"", Action::WaitShown, videos + "/ply", ""});
    steps.push_back({"31-video-section", Action::Pause, "", "500"});
    steps.push_back({"", Action::Press, videos + "/ply", ""});
    steps.push_back({"32-video-section-advert", Action::Pause, "", "2000"});
    // Nothing is pressed between the section's advert and this one: the step waits for the hub to
    // reach the label by itself.
    steps.push_back({"", Action::WaitLabel, hub, "newvid"});
    steps.push_back({"33-video-advert", Action::Pause, "", "2500"});
    steps.push_back({"", Action::Press, hub + "/adback", ""});
    // The live section: the next stream with its flyer, then that stream playing beside its wall, with the
    // fan's comment on it after the next refresh.
    const std::string live = hub + "/StreamInfoScreen";
    steps.push_back({"", Action::Press, hub + "/liv", ""});
    steps.push_back({"34-live-details", Action::Pause, "", "1500"});
    steps.push_back({"", Action::Press, live + "/flyer", ""});
    steps.push_back({"35-live-offer", Action::WaitShown, live + "/sbut", ""});
    steps.push_back({"", Action::Press, live + "/sbut", ""});
    steps.push_back({"", Action::WaitLabel, live + "/view", "advert"});
    steps.push_back({"36-live-stream-advert", Action::Pause, "", "1500"});
    steps.push_back({"", Action::WaitShown, live + "/view/player/stream_video", ""});
    // The picture belongs to the typing step, so it shows the text in the field before the next
    // step submits it.
    steps.push_back({"37-live-comment", Action::Type, live + "/view/StreamCommentForm/com", "What a start!"});
    steps.push_back({"", Action::Press, live + "/view/StreamCommentForm/sub", ""});
    steps.push_back({"38-live-stream", Action::Pause, "", "4000"});
    steps.push_back({"", Action::Press, live + "/view/player/bbback", ""});
    // The artist's own channel, after its advert's countdown.
    steps.push_back({"", Action::Press, hub + "/liv", ""});
    steps.push_back({"", Action::WaitShown, live + "/livv", ""});
    steps.push_back({"", Action::Press, live + "/livv", ""});
    steps.push_back({"", Action::WaitLabel, live, "advert"});
    steps.push_back({"39-live-channel-advert", Action::Pause, "", "1500"});
    steps.push_back({"", Action::WaitShown, live + "/channel/stream_video", ""});
    steps.push_back({"40-live-channel", Action::Pause, "", "1500"});
    // This jump leaves the channel without using its own controls; the exit drawer that follows
    // hangs under AppRoot, not under the hub.
    steps.push_back({"", Action::Goto, hub, "menu"});
    steps.push_back({"", Action::Press, "AppRoot/ext/lnbtn", ""});
    steps.push_back({"41-exit-drawer", Action::Pause, "", "500"});
    steps.push_back({"", Action::Press, "AppRoot/ext/ebtn", ""});
    steps.push_back({"", Action::WaitLabel, "AppRoot", "exit"});
    // This is the last step: once its picture is taken, the next poll finds the list used up and
    // calls the callback given to start().
    steps.push_back({"42-exit-countdown", Action::Pause, "", "2200"});
    return steps;
}

void Tour::start(std::function<void()> onDone) {
    m_onDone = std::move(onDone);
    // mkpath also makes missing parent folders, and succeeds when the folder is already there.
    QDir().mkpath(QString::fromStdString(m_folder));
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
    m_index = 0;
    m_waitedMs = 0;
    // A delay of 0 runs the first poll from the event loop, after start() has returned.
    m_timer.start(0);
}

void Tour::note(const std::string& line) {
    m_log.write("tour", line);
    std::printf("tour: %s\n", line.c_str());
    // Output to a pipe is usually buffered in blocks; the flush lets whoever reads it follow the
    // tour line by line.
    std::fflush(stdout);
}

// Tells whether the current step can go ahead now, without changing anything, so poll() may ask as
// often as it likes. Waits test the state they wait for, while input steps need just an object at
// the path, shown or not.
bool Tour::conditionMet(const Step& step) const {
    switch (step.action) {
    case Action::WaitShown: {
        const stage::DisplayObject* object = m_stage.findByPath(step.path);
        return object && object->isShown();
    }
    case Action::WaitLabel: {
        const stage::Clip* clip = clipAt(m_stage, step.path);
        // The label must match exactly at the moment of a poll; one that the clip passes through
        // between two polls goes unseen.
        return clip && clip->currentLabel() == step.value;
    }
    case Action::Pause:
        // m_waitedMs adds up poll intervals rather than measuring time, so a pause is rounded up
        // to whole polls: with an interval of 100, a pause of 250 would end at 300. A value that
        // is no number reads as 0 and ends the pause at once.
        return m_waitedMs >= std::atoi(step.value.c_str());
    case Action::Press:
    case Action::Type:
    case Action::Goto:
    case Action::Drag:
        return m_stage.findByPath(step.path) != nullptr;
    // A key goes to no particular control, so there is nothing to look for.
    case Action::Key:
        return true;
    }
    return true;
}

void Tour::poll() {
    if (m_index >= m_steps.size()) {
        if (m_onDone) {
            // The callback is moved to a local first, so that it stays whole while it runs even if
            // it leads to m_onDone being set again. The timer is not armed here, which ends the
            // polling.
            auto onDone = std::move(m_onDone);
            onDone();
        }
        return;
    }
    if (!m_stage.root()) {
        // Without the outermost clip no step can find its control; waiting for each would only take time.
        note("the stage has no root clip; the tour ends");
        // An index past the end makes the next poll take the branch above, so the callback still
        // runs when the tour is cut short.
        m_index = m_steps.size();
        m_timer.start(0);
        return;
    }
    const Step& step = m_steps[m_index];
    const bool waiting =
        step.action == Action::WaitShown || step.action == Action::WaitLabel || step.action == Action::Pause;
    // Three limits apply: kFindMs for a control to appear, kWaitMs for a state to be reached, and
    // a minute for a pause. A pause of 90000 would therefore be given up as skipped at 60000,
    // without a picture.
    const int limitMs = waiting ? (step.action == Action::Pause ? 60000 : kWaitMs) : kFindMs;
    if (!conditionMet(step)) {
        // The condition is tested before the limit, so a step whose condition comes true at the
        // last poll is still carried out.
        if (m_waitedMs >= limitMs) {
            finishStep(false, (waiting ? "gave up waiting for " : "no control ") + step.path +
                                  (step.value.empty() ? "" : " (" + step.value + ")"));
            return;
        }
        m_waitedMs += kPollMs;
        m_timer.start(kPollMs);
        return;
    }
    if (step.action == Action::Drag) {
        double dx = 0;
        double dy = 0;
        int ms = 0;
        // "0,-260,400" gives dx 0, dy -260 and ms 400. "0,-260" yields two values, not three, and
        // the step is skipped with the reason in the log.
        if (std::sscanf(step.value.c_str(), "%lf,%lf,%d", &dx, &dy, &ms) != 3) {
            finishStep(false, "a drag needs DX,DY,MS, not " + step.value);
            return;
        }
        // The drag answers once the finger has been lifted.
        m_driver.drag(step.path, dx, dy, ms, [this](const QJsonObject& answer) {
            // The callback uses this and m_index, so the tour has to outlive the drag and stay on
            // this step until the answer comes.
            finishStep(answer.value("ok").toBool(), answer.value("error").toString().toStdString());
        });
        // No timer is armed on this path: the tour stands still until the driver's answer reaches
        // finishStep().
        return;
    }
    // WaitShown, WaitLabel and Pause have nothing left to do once their condition holds; they fall
    // to the default case and keep this answer.
    QJsonObject answer{{"ok", true}};
    switch (step.action) {
    case Action::Press:
        answer = m_driver.press(step.path);
        break;
    case Action::Type:
        answer = m_driver.type(step.path, QString::fromStdString(step.value));
        break;
    case Action::Key:
        answer = m_driver.key(std::atoi(step.value.c_str()));
        break;
    case Action::Goto: {
        // clipAt() hands out a const clip, which is enough for looking at labels; moving the clip
        // needs the const taken off.
        auto* clip = const_cast<stage::Clip*>(clipAt(m_stage, step.path));
        if (!clip) {
            // conditionMet() has shown only that some object is at the path, which need not be a
            // clip.
            answer = AutomationDriver::failure("not a clip");
        } else if (!step.value.empty() && std::isdigit(static_cast<unsigned char>(step.value[0]))) {
            // A value starting with a digit is taken as a frame number: "12" goes to frame 12,
            // while "menu" goes to that label. A label such as "2nd" cannot be reached this way,
            // as it would be read as frame 2. The cast is needed because isdigit is undefined for
            // negative char values.
            clip->gotoAndStop(std::atoi(step.value.c_str()));
        } else {
            clip->gotoAndStop(step.value);
        }
        break;
    }
    default:
        break;
    }
    finishStep(answer.value("ok").toBool(), answer.value("error").toString().toStdString());
}

// Ends the current step in one of three ways: a skipped step is logged with its reason, a done
// step with a name has its picture taken after a delay, and a done step without a name just moves
// on. Each way leads to advance() once, which keeps the timer chain going.
void Tour::finishStep(bool done, const std::string& why) {
    const Step& step = m_steps[m_index];
    // A pause only waits on what the step before it did: after a skipped step its picture would carry the
    // name of a screen that is not shown (a stored login skips the welcome and sign-up screens, say).
    if (done && step.action == Action::Pause && !step.name.empty() && m_lastSkipped) {
        note("skipped step " + std::to_string(m_index + 1) + " " + step.name +
             ": the step before it was skipped");
        // m_lastSkipped stays true here, so a second named pause straight after is skipped too.
        // When the press on sign finds no control, for example, the pause 03-sign-up still runs
        // its 500 ms but saves nothing.
        advance();
        return;
    }
    m_lastSkipped = !done;
    if (!done) {
        note("skipped step " + std::to_string(m_index + 1) + (step.name.empty() ? "" : " " + step.name) +
             ": " + why);
    } else if (!step.name.empty()) {
        // Replies and pictures of the new screen get a moment to arrive before the picture is taken.
        const int settleMs = step.action == Action::Pause ? 0 : kSettleMs;
        // Until this fires m_index does not move, so shoot() names the file after the right step.
        // With m_timer as context, a pending picture is dropped when the tour is destroyed.
        QTimer::singleShot(settleMs, &m_timer, [this] {
            shoot();
            advance();
        });
        return;
    }
    advance();
}

// Resetting the waited time gives the next step its full limit. After the last step this still
// arms the timer, and that poll finishes the tour.
void Tour::advance() {
    ++m_index;
    m_waitedMs = 0;
    // A short pause between steps lets the screen answer the last input before the next one looks at it.
    m_timer.start(kPollMs);
}

void Tour::shoot() {
    const Step& step = m_steps[m_index];
    const std::string file = m_folder + "/" + step.name + ".png";
    const QJsonObject answer = m_driver.screenshot(QString::fromStdString(file));
    // A failed screenshot is logged but does not count as a skipped step, so the named pauses
    // after it still get their pictures.
    if (answer.value("ok").toBool()) {
        m_written.push_back(file);
        note("saved " + file);
    } else {
        note("screenshot " + step.name + " failed: " + answer.value("error").toString().toStdString());
    }
}

} // namespace qtplatform
