// The live players' session on the real Qt client and a real nginx RTMP server: what reaches the debug log
// and the stage when the stream is not published, and when no server listens.

#include "video/LiveStreamSession.h"
#include "RtmpTestServer.h"
#include "StageFixtureQt.h"
#include "platform/stage/VideoSurface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A clip that opens a session on its frame 1, as the players do on theirs.
class SessionHost : public stage::Clip {
public:
    SessionHost() : session(*this) {}
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }
    video::LiveStreamSession session;
};

class LiveStreamSessionTest : public QtStageFixture {
protected:
    SessionHost* open(const std::string& address, const std::string& name) {
        addLayout("clip SessionHost frames=1\nrect stream_area frames=1 at=0,60 size=480,360\n");
        registry.add<SessionHost>("SessionHost");
        auto* host = dynamic_cast<SessionHost*>(start("SessionHost"));
        if (host) {
            host->session.open(address, name);
        }
        return host;
    }
    bool logged(const std::string& part) {
        for (const auto& line : platform.log.lines()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    const stage::VideoSurface* surfaceOf(SessionHost* host) {
        return dynamic_cast<const stage::VideoSurface*>(host->child("stream_video"));
    }
};

TEST_F(LiveStreamSessionTest, aStreamNobodyPublishesIsLoggedAsNotFoundAndShowsNoPicture) {
    qttest::RtmpTestServer server;
    ASSERT_TRUE(server.start()) << server.error();
    SessionHost* host = open(server.address(), "QORnobody");
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(qttest::waitUntil([&] { return logged("NetStream.Play.StreamNotFound"); }, 5000));
    EXPECT_TRUE(logged("NetConnection.Connect.Success"));
    const stage::VideoSurface* surface = surfaceOf(host);
    // The surface came with the connection's success, before the server could say the name is unknown; it
    // never gets a picture.
    ASSERT_NE(surface, nullptr);
    qttest::spin(300);
    EXPECT_EQ(surface->player().currentFrame(), nullptr);
    EXPECT_EQ(surface->player().state(), platform::VideoState::Failed);
    host->session.close();
    EXPECT_EQ(host->child("stream_video"), nullptr);
}

TEST_F(LiveStreamSessionTest, noServerIsLoggedAsAFailedConnectionAtOnceAndPlacesNoSurface) {
    const int port = qttest::freeLoopbackPort();
    SessionHost* host = open("rtmp://127.0.0.1:" + std::to_string(port) + "/live", "QORBand");
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(qttest::waitUntil([&] { return logged("NetConnection.Connect.Failed"); }, 1000));
    qttest::spin(200);
    EXPECT_EQ(surfaceOf(host), nullptr);
}

} // namespace
