/*
 * Shows one side of a card per frame and turns it by narrowing the picture to nothing, changing
 * frame and widening the new side. Both frames share frameSide(), which differs only in the
 * endpoint asked and the frame a tap leads to. One tween, m_fold, drives both halves of the turn
 * through setFold().
 */
#include "content/AppCard.h"

#include "identity/SharedValues.h"
#include "net/MediaUrls.h"
#include "net/ServiceClient.h"
#include "platform/stage/Stage.h"

namespace content {

AppCard::AppCard() {
    onFrame(1, [this] { frameSide("/one_app_display.php", 2); });
    onFrame(2, [this] { frameSide("/one_app_display_back.php", 1); });
}

std::vector<stage::ControlRequirement> AppCard::requiredControls() {
    using stage::ControlKind;
    return {{"app_id", ControlKind::Value, {1, 2}}, {"card", ControlKind::Picture, {1, 2}}};
}

void AppCard::frameSide(const char* endpoint, int otherSide) {
    stop();
    if (auto* shared = provided<identity::SharedValues>()) {
        setText("app_id", shared->get(identity::keys::GlobalAPPername2));
    }
    // The holder spans both frames, so the other side's picture and tap handler are taken off
    // before this side's reply is known.
    if (auto* card = picture("card")) {
        card->clear();
        card->setOnClick(nullptr);
    }
    setFold(0);
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    client->send(net::ServiceRequest(net::Host::AppServices, endpoint)
                     .mayRepeat()
                     .field("parse_var", "app_display")
                     .field("appid", textOf("app_id")),
                 whileShowing(), [this, otherSide, client](const net::ReplyVariables& reply) {
                     // Any other answer leaves the card folded to width 0 and without a tap
                     // handler.
                     if (!reply.is("app_info", "ready")) {
                         return;
                     }
                     unfold(net::urls::relativeFile(client->hosts(), reply.get("image")));
                     if (auto* card = picture("card")) {
                         card->setOnClick([this, otherSide] { turnTo(otherSide); });
                     }
                 });
}

void AppCard::turnTo(int side) {
    stage::PictureHolder* card = picture("card");
    if (!card || !stage()) {
        return;
    }
    // A tap while the side still unfolds turns it back from where it stands: on a fast host the picture is
    // shown, and tappable, well before it has opened whole.
    const double standing = m_fold.isRunning() ? m_fold.value() : 1;
    // Taking the handler off first keeps a second tap from restarting the fold while it runs.
    card->setOnClick(nullptr);
    // The time shrinks with the distance left: a card tapped at openness 0.5 folds from there in
    // 80 ms rather than 160. The frame changes only when the fold is done, and that runs
    // frameSide() for the other side.
    m_fold.start(*stage(), {.from = standing,
                            .to = 0,
                            .durationMs = kFoldMs * standing,
                            .easing = stage::Easing::QuadInOut,
                            .onStep = [this](double openness) { setFold(openness); },
                            .onDone = [this, side] { gotoAndStop(side); }});
}

void AppCard::unfold(const std::string& url) {
    stage::PictureHolder* card = picture("card");
    if (!card) {
        return;
    }
    card->load(url);
    // Without a stage the tween cannot run, so the side is opened whole at once.
    if (!stage()) {
        setFold(1);
        return;
    }
    m_fold.start(*stage(), {.from = 0,
                            .to = 1,
                            .durationMs = kFoldMs,
                            .easing = stage::Easing::QuadInOut,
                            .onStep = [this](double openness) { setFold(openness); },
                            .onDone = nullptr});
}

// The card turns about its vertical middle line: openness 1 is the whole side, 0 its edge.
void AppCard::setFold(double openness) {
    stage::PictureHolder* card = picture("card");
    const stage::PlacedControl* rest = card ? placementOf(card) : nullptr;
    if (!rest) {
        return;
    }
    // Measured from the placement at rest, not from the current size, so repeated steps do not add
    // up. A card 200 wide at x 10 becomes 100 wide at x 60 for openness 0.5, keeping its middle at
    // 110.
    const double width = rest->width * openness;
    card->setSize(width, rest->height);
    card->setPosition(rest->x + (rest->width - width) / 2, rest->y);
}

} // namespace content
