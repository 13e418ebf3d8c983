// Runs the Qt platform tests offscreen, with every per-user folder in a temporary place, so that the tests
// neither read nor change the user's files, keychain or display.

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/artist-qt-tests-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) {
        return 1;
    }
    const fs::path root(made);
    for (const char* sub : {"runtime", "home", "cache", "data", "config"}) {
        fs::create_directories(root / sub);
    }
    ::chmod((root / "runtime").c_str(), 0700);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    // No session bus and no display: the keychain answers "none" at once instead of starting a bus.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");

    int status = 0;
    {
        QApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return status;
}
