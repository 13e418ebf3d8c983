// The media path resolver: no URL path, however encoded, may resolve to a file outside the media folder.
// The folder holds one file and one link that points out of it.
#include "demohosts/MediaStore.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <unistd.h>

namespace {

std::filesystem::path makeFolders() {
    const auto base = std::filesystem::temp_directory_path() / ("fuzz-media-" + std::to_string(getpid()));
    std::filesystem::create_directories(base / "media" / "songs");
    std::ofstream(base / "media" / "songs" / "a.mp3") << "song";
    std::ofstream(base / "secret.txt") << "secret";
    std::error_code ignored;
    std::filesystem::create_symlink(base / "secret.txt", base / "media" / "out", ignored);
    static const std::filesystem::path removeAtExit = base;
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(removeAtExit, error);
    });
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path base = makeFolders();
    static const demohosts::MediaStore store(base / "media");
    static const std::filesystem::path root = std::filesystem::canonical(base / "media");

    const std::string_view path(reinterpret_cast<const char*>(data), size);
    const auto file = store.resolve(path);
    if (!file) {
        return 0;
    }
    std::error_code error;
    const auto real = std::filesystem::canonical(*file, error);
    if (error) {
        std::abort(); // a resolved file must exist
    }
    const auto relative = real.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") {
        std::abort(); // outside the folder
    }
    return 0;
}
