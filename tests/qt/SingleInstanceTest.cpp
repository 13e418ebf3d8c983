// One app per data folder: a later launch on the same folder reaches the running one over its socket, which
// only this user can call and which a crashed app's leftover does not block.

#include "qt/SingleInstance.h"

#include "QtTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using qtplatform::SingleInstance;
using qttest::TempDir;
using qttest::waitUntil;

// The later launch blocks on its answer, so it asks from a thread while the running app's loop turns.
bool askFromAnotherLaunch(const QString& dataDir) {
    auto asked =
        std::async(std::launch::async, [dataDir] { return SingleInstance(dataDir).askRunningToRaise(); });
    waitUntil([&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
    return asked.get();
}

// Connects, sends `bytes` as they are, and hangs up without waiting for an answer.
void callAndHangUp(const std::string& path, const std::string& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// A socket file that nobody listens on, as an app that crashed leaves it.
void leaveDeadSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

TEST(SingleInstanceTest, aLaterLaunchOnTheSameFolderRaisesTheRunningAppOnlyOnARealRequest) {
    TempDir scratch;
    const QString dataDir = QString::fromStdString(scratch.file("app"));
    const std::string path = SingleInstance::socketPath(dataDir);
    EXPECT_FALSE(SingleInstance(dataDir).askRunningToRaise()) << "nothing runs yet";

    int raised = 0;
    {
        SingleInstance running(dataDir);
        ASSERT_TRUE(running.listen([&raised] { ++raised; }));
        struct stat socketFile {};
        ASSERT_EQ(::stat(path.c_str(), &socketFile), 0);
        EXPECT_TRUE(S_ISSOCK(socketFile.st_mode));
        EXPECT_EQ(socketFile.st_mode & 0777, 0600) << "only this user may call it";

        // Callers that hang up early, or send something else, raise nothing and leave it answering.
        callAndHangUp(path, "");
        callAndHangUp(path, "rai");
        callAndHangUp(path, "lower\n");
        callAndHangUp(path, std::string(200, 'x'));
        qttest::spin(100);
        EXPECT_EQ(raised, 0);

        EXPECT_TRUE(askFromAnotherLaunch(QString::fromStdString(scratch.file("app/./"))));
        EXPECT_EQ(raised, 1);
        EXPECT_TRUE(askFromAnotherLaunch(dataDir));
        EXPECT_EQ(raised, 2);
        EXPECT_FALSE(askFromAnotherLaunch(QString::fromStdString(scratch.file("other"))))
            << "another folder is an app of its own";
        EXPECT_EQ(raised, 2);
    }
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "the socket goes with the app";
    EXPECT_FALSE(SingleInstance(dataDir).askRunningToRaise());
}

TEST(SingleInstanceTest, aSocketLeftByACrashedAppIsTakenOver) {
    TempDir scratch;
    const QString dataDir = QString::fromStdString(scratch.file("app"));
    leaveDeadSocket(SingleInstance::socketPath(dataDir));
    EXPECT_FALSE(SingleInstance(dataDir).askRunningToRaise());

    int raised = 0;
    SingleInstance running(dataDir);
    ASSERT_TRUE(running.listen([&raised] { ++raised; }));
    EXPECT_TRUE(askFromAnotherLaunch(dataDir));
    EXPECT_EQ(raised, 1);
}

} // namespace
