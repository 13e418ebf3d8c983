/*
 * Runs a comment form from its owner's frames: writing wires the controls, submit sends the text,
 * and a good reply leads to thanks, whose countdown leads back to writing. The text last sent is
 * held in `m_unsent` until a reply accepts it, so it outlives a trip through the closed frame.
 */
#include "community/CommentPoster.h"

#include "net/ServiceClient.h"
#include "platform/stage/Clip.h"
#include "platform/stage/Controls.h"
#include "platform/stage/Stage.h"

namespace community {
namespace {

constexpr const char* kWriting = "writing";
constexpr const char* kThanks = "thanks";
constexpr const char* kClosed = "closed";

} // namespace

CommentPoster::CommentPoster(stage::Clip& owner, WallKind kind)
    : m_owner(owner), m_kind(kind), m_countdown(owner) {}

void CommentPoster::writing() {
    m_owner.stop();
    if (m_kind == WallKind::Stream) {
        fillStreamFields(m_owner);
    }
    // Text already in the field wins over the kept comment.
    if (!m_unsent.empty() && m_owner.textOf("com").empty()) {
        giveBack(m_unsent);
    }
    m_owner.onClick("sub", [this] { submit(); });
    m_owner.onClick("cls_com", [this] { m_owner.gotoAndStop(kClosed); });
    // Enter in the comment field posts it, as Post does; Enter anywhere else is not the form's.
    m_owner.setOnKey([this](int code) {
        // The handler is not taken off on the other frames, so it checks for itself that the form
        // is writing and that `com` has the focus.
        const stage::Stage* stage = m_owner.stage();
        if (code == stage::Stage::kEnterKey && stage && stage->focused() &&
            stage->focused() == m_owner.child("com") && m_owner.currentLabel() == kWriting) {
            submit();
        }
    });
}

void CommentPoster::submit() {
    const std::string comment = m_owner.textOf("com");
    // Returns before `unsent` is cleared, so an earlier notice stays beside the prompt.
    if (comment.empty()) {
        m_owner.setText("backmsg", kEmptyComment);
        return;
    }
    m_owner.setText("backmsg", "Processing...");
    m_owner.setText("unsent", "");
    auto* client = m_owner.provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    net::ServiceRequest request(net::Host::Network, "/make_comm.php");
    if (m_kind == WallKind::Radio) {
        request.field("post_code", "makcom").field("radiocom", comment);
    } else {
        request.field("post_code", "makcom6")
            .field("radiocom", comment)
            .field("stream_nm", m_owner.textOf("stream_nm"));
    }
    // "Processing..." stays on a failure, as it always has; the line beside it says what happened.
    client->send(
        request, m_owner.whileShowing(),
        [this](const net::ReplyVariables& reply) {
            // An answer without a `msg` counts as a refusal: the form stays on writing and
            // `m_unsent` is kept.
            if (reply.get("msg").empty()) {
                m_owner.setText("backmsg", kPostFailed);
                return;
            }
            m_unsent.clear();
            m_owner.gotoAndStop(kThanks);
        },
        [this, comment] { giveBack(comment); });
    // Kept from the moment of sending: if the form is closed before the answer, `writing` finds
    // the comment here when it opens again.
    m_unsent = comment;
}

void CommentPoster::giveBack(const std::string& comment) {
    // Filled only when empty, so that anything typed since the press is not overwritten; the
    // notice is shown either way.
    if (auto* field = m_owner.find<stage::InputField>("com"); field && field->text().empty()) {
        field->setText(comment);
    }
    m_owner.setText("unsent", kNotSent);
}

void CommentPoster::thanks() {
    m_owner.stop();
    m_owner.setText("text1", std::to_string(kThanksTicks));
    m_countdown.start("text1", kThanksTicks, [this] { m_owner.gotoAndStop(kWriting); });
}

void CommentPoster::closed() {
    m_owner.stop();
    m_owner.onClick("comm", [this] { m_owner.gotoAndStop(kWriting); });
}

} // namespace community
