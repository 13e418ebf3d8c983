#include "community/CommentsWall.h"

#include "identity/SharedValues.h"
#include "net/ServiceClient.h"
#include "platform/stage/Clip.h"

namespace community {

void fillStreamFields(stage::Clip& clip) {
    if (auto* values = clip.provided<identity::SharedValues>()) {
        clip.setText("stream", values->get(identity::keys::Global_pid));
        clip.setText("stream_nm", values->get(identity::keys::Global_nam));
    }
}

std::vector<stage::ControlRequirement> wallFields(WallKind kind) {
    if (kind != WallKind::Stream) {
        return {};
    }
    return {{"stream", stage::ControlKind::Value, {1, 1}}, {"stream_nm", stage::ControlKind::Value, {1, 1}}};
}

CommentsWall::CommentsWall(stage::Clip& owner, WallKind kind)
    : m_owner(owner), m_kind(kind), m_refresh(owner) {}

void CommentsWall::open() {
    if (m_kind == WallKind::Stream) {
        fillStreamFields(m_owner);
    }
    fetch();
    startTimer();
}

void CommentsWall::startTimer() {
    m_refresh.start(
        [this](int ticks) {
            m_owner.setText("timer_txt2", std::to_string(ticks));
            if (ticks == kRefreshTicks) {
                fetch();
                startTimer();
            }
        },
        kRefreshTicks);
}

void CommentsWall::fetch() {
    auto* client = m_owner.provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    net::ServiceRequest request(net::Host::Network, "/all_comms.php");
    request.mayRepeat();
    if (m_kind == WallKind::Radio) {
        request.field("requester", "count");
    } else {
        request.field("requester", "count8").field("stream_nm", m_owner.textOf("stream_nm"));
    }
    // A reply that comes after `clse` finds the wall hidden and leaves it alone: the list shows the newest
    // wall again when it opens, with a fetch of its own.
    client->send(request, m_owner.whileShowing(), [this](const net::ReplyVariables& reply) {
        if (reply.is("msg", "ready")) {
            wallArrived(reply.get("livemsg"));
        }
    });
}

void CommentsWall::wallArrived(const std::string& html) {
    // Rich text collapses runs of white space: line breaks come only from the markup.
    if (auto* wall = m_owner.text("comm_txt")) {
        wall->setHtml(html);
    }
}

} // namespace community
