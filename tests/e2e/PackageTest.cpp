// The Debian package as a fan's machine meets it: cpack makes it from the build, the desktop entry and the
// metadata pass their validators, lintian finds no error, it holds the app and nothing of the tests, names
// no path of the build tree, and the app unpacked anywhere starts, logs in and loads its album module from
// its own library folder.

#include "E2eHarness.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {
namespace {

// Builds the package once, unpacks it into a temporary folder and checks both from several angles.
// The suite's set-up leaves the package and the unpacked tree in static members, and the tests
// only read them, so they can run in any order. Three tests inspect names, contents and the output
// of packaging tools; the last runs the unpacked program against its own demo hosts. The package
// is extracted but not installed.
const std::string kDesktopId = "org.novalark.FanApp";
// Relative, with a slash at the end: file names are appended to it as plain text, and the results
// are compared with paths relative to the unpacked root. With a leading slash, root / kLibraries
// would drop root altogether.
const std::string kLibraries = "usr/lib/artist-app/";

// Splits at newlines and leaves them out. A last line without a newline still counts, and empty
// text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Reads the bytes unchanged, whitespace and zeros included, so that libraries and programs can be
// searched like text. A file that cannot be opened reads as empty.
std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path onlyDebIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> debs;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".deb") {
            debs.push_back(entry.path());
        }
    }
    // None or several is an error, because the tests could not tell which package they were
    // checking. The exception stops the set-up with the count in its text.
    if (debs.size() != 1) {
        throw std::runtime_error("cpack made " + std::to_string(debs.size()) + " packages");
    }
    return debs.front();
}

class PackageTest : public ::testing::Test {
protected:
    // Makes the package once for the whole suite: cpack installs the whole build, which takes a while.
    static void SetUpTestSuite() {
        // Held by pointer so that the folder is made when the suite starts and removed in
        // TearDownTestSuite, not when the program's static objects come and go.
        scratch = std::make_unique<TempDir>();
        // The -B folder lies in scratch, away from the build tree, so onlyDebIn meets only what
        // this run made. Packing gets 180 seconds in place of runTool's default 20.
        const ToolRun cpack = runTool("/usr/bin/cpack",
                                      {"--config", std::string(ARTIST_BUILD_DIR) + "/CPackConfig.cmake", "-B",
                                       (scratch->path() / "out").string()},
                                      {}, 180s);
        // Has to hold before the folder is searched. A run cut off at the timeout fails here too,
        // with status -1.
        ASSERT_EQ(cpack.status, 0) << cpack.output;
        deb = onlyDebIn(scratch->path() / "out");
        root = scratch->path() / "unpacked";
        // The -x option only extracts the files: no package script runs and the system's package
        // database stays as it was.
        const ToolRun unpack = runTool("/usr/bin/dpkg-deb", {"-x", deb.string(), root.string()});
        ASSERT_EQ(unpack.status, 0) << unpack.output;
    }
    static void TearDownTestSuite() { scratch.reset(); }

    static inline std::unique_ptr<TempDir> scratch;
    static inline std::filesystem::path deb;
    static inline std::filesystem::path root;
};

TEST_F(PackageTest, theFileNameFollowsDebianAndItsDependsComeFromTheLibraries) {
    EXPECT_EQ(deb.filename().string().rfind("artist-app_", 0), 0u) << deb;
    EXPECT_EQ(deb.extension(), ".deb");
    const ToolRun depends = runTool("/usr/bin/dpkg-deb", {"-f", deb.string(), "Depends"});
    // The names are searched for as parts of the field, so versions and suffixes do not matter:
    // "libqt6core6t64 (>= 6.4)" satisfies "libqt6core6".
    for (const char* library : {"libqt6core6", "libqt6dbus6", "libmpg123-0", "libsodium23", "libc6"}) {
        EXPECT_NE(depends.output.find(library), std::string::npos) << library << " in " << depends.output;
    }
}

TEST_F(PackageTest, itHoldsTheAppItsLibrariesAndDesktopFilesAndNothingOfTheTests) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_directory()) {
            // Paths are kept relative to the root, as in "usr/bin/artist-app", so the name of the
            // temporary folder cannot match any of the words searched for below.
            files.insert(std::filesystem::relative(entry.path(), root).string());
        }
    }
    for (const std::string& wanted :
         {std::string("usr/bin/artist-app"), kLibraries + "libartist-core.so", kLibraries + ALBUM_MODULE_FILE,
          kLibraries + "artist-richweb.so", kLibraries + "artist-live.so", kLibraries + "artist-media.so",
          kLibraries + "artist-network.so", "usr/share/applications/" + kDesktopId + ".desktop",
          "usr/share/metainfo/" + kDesktopId + ".metainfo.xml",
          "usr/share/icons/hicolor/scalable/apps/" + kDesktopId + ".svg",
          "usr/share/icons/hicolor/48x48/apps/" + kDesktopId + ".png",
          "usr/share/icons/hicolor/128x128/apps/" + kDesktopId + ".png",
          "usr/share/icons/hicolor/256x256/apps/" + kDesktopId + ".png",
          std::string("usr/share/doc/artist-app/copyright"),
          std::string("usr/share/doc/artist-app/changelog.gz")}) {
        EXPECT_TRUE(files.count(wanted)) << wanted << " is missing";
    }
    for (const std::string& file : files) {
        // Each word is looked for anywhere in the relative path, folders included. A new file
        // called "latest.png" would fail, as it contains "test".
        for (const char* foreign : {"test", "bench", "demo-hosts", "fuzz", "monkey", "icon-png"}) {
            EXPECT_EQ(file.find(foreign), std::string::npos)
                << file << " does not belong in the app's package";
        }
        // The whole file is searched, programs and libraries included, since a build can leave its
        // folders' names inside them.
        const std::string contents = contentsOf(root / file);
        EXPECT_EQ(contents.find(ARTIST_BUILD_DIR), std::string::npos) << file << " names the build tree";
        EXPECT_EQ(contents.find(ARTIST_SOURCE_DIR), std::string::npos) << file << " names the source tree";
    }
    // The dynamic linker replaces $ORIGIN with the program's own folder, so from usr/bin this
    // leads to usr/lib/artist-app wherever the tree is unpacked. The square brackets printed by
    // readelf enclose the whole value, so a second folder in it would fail the check.
    const ToolRun runpath = runTool("/usr/bin/readelf", {"-d", (root / "usr/bin/artist-app").string()});
    EXPECT_NE(runpath.output.find("[$ORIGIN/../lib/artist-app]"), std::string::npos) << runpath.output;
}

TEST_F(PackageTest, theDesktopEntryAndTheMetadataPassTheirValidatorsAndLintianFindsNoError) {
    const ToolRun entry = runTool("/usr/bin/desktop-file-validate",
                                  {(root / "usr/share/applications" / (kDesktopId + ".desktop")).string()});
    EXPECT_EQ(entry.status, 0) << entry.output;
    // The validator can print warnings and still exit with 0, so its output must be empty as well.
    EXPECT_EQ(entry.output, "") << "no warning either";

    // Without the network the result does not depend on remote servers, and without colour no
    // escape codes get into the text searched for "W:".
    const ToolRun metadata = runTool(
        "/usr/bin/appstreamcli", {"validate", "--no-net", "--no-color",
                                  (root / "usr/share/metainfo" / (kDesktopId + ".metainfo.xml")).string()});
    EXPECT_EQ(metadata.status, 0) << metadata.output;
    EXPECT_EQ(metadata.output.find("W:"), std::string::npos) << metadata.output;

    // Only the timeout's -1 is checked in the status; the verdict comes from the lines. One that
    // begins with "E:" fails the test, while one with "W:" passes.
    const ToolRun lintian = runTool("/usr/bin/lintian", {deb.string()}, {}, 180s);
    ASSERT_NE(lintian.status, -1) << "lintian did not finish";
    for (const std::string& line : linesOf(lintian.output)) {
        EXPECT_NE(line.rfind("E:", 0), 0u) << line;
    }
}

TEST_F(PackageTest, theUnpackedAppStartsLogsInAndLoadsItsAlbumModuleFromItsOwnFolder) {
    // The run's data goes into a folder of its own, which keeps the shared unpacked tree as the
    // other tests expect it. Being declared first, it is removed after the client, the app and the
    // hosts have gone.
    TempDir run;
    DemoHosts hosts(run.path() / "hosts");
    AppRun app(hosts, run.path() / "app", run.path() / "env", {}, (root / "usr/bin/artist-app").string());
    AutomationClient client(app.automationPort());
    logInAsDemoFan(client);
    openFromListDrawer(client, "my_list", "list");
    const std::string list = "AppRoot/HubScreen/album_list";
    client.waitFor(
        list + "/kinetic/content/album_0/cover",
        [](const QJsonObject& o) { return o.value("loaded").toBool(); }, "to show the first album's cover");
    // The album is opened before the mapped libraries are checked, because its module is expected
    // in the process only once its menu shows.
    client.press(list + "/kinetic/content/album_0");
    client.waitForLabel(list + "/AlbumAppRoot", "menu");
    // The full path is asked for, not just the file name, so a copy of the module loaded from
    // another folder would not count.
    EXPECT_TRUE(app.process().hasLoaded((root / kLibraries / ALBUM_MODULE_FILE).string()));
    EXPECT_TRUE(app.process().hasLoaded((root / kLibraries / "libartist-core.so").string()));
    EXPECT_FALSE(app.process().hasLoaded(ARTIST_BUILD_DIR)) << "nothing of the build tree";
}

} // namespace
} // namespace e2e
