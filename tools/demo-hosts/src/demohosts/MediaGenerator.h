#pragma once

#include "demohosts/SampleContent.h"

#include <filesystem>
#include <string>
#include <vector>

namespace demohosts {

// Where each host's files live inside the media folder.
struct MediaFolders {
    std::filesystem::path app;   // served by AppServicesHost
    std::filesystem::path ads;   // served by AdsHost
    std::filesystem::path radio; // served by RadioHost

    static MediaFolders under(const std::filesystem::path& mediaDir);
};

// Makes the sample media with ffmpeg (run directly, never through a shell): covers, photos,
// product and advert pictures, the songs as tagged MP3 files, and the H.264 video advert. Files
// that already exist are kept, so a second start does almost nothing. Every file is written under
// a temporary name and renamed into place, so a cut-short run never leaves half a file.
class MediaGenerator {
public:
    struct Job {
        std::filesystem::path output;
        std::vector<std::string> ffmpegArgs; // without the program, the log level and the output
        std::filesystem::path linkTo;        // set: make output a copy of this generated file
    };

    MediaGenerator(const SampleContent& content, MediaFolders folders, std::string ffmpeg);

    std::vector<Job> plan() const;
    // Runs the missing jobs, up to `parallel` at once. Throws std::runtime_error naming the first
    // file ffmpeg failed to make; its messages go to logFile.
    std::size_t generate(unsigned parallel, const std::filesystem::path& logFile) const;

private:
    const SampleContent& m_content;
    MediaFolders m_folders;
    std::string m_ffmpeg;
};

} // namespace demohosts
