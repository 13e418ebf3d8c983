/*
 * Makes the sample pictures, songs and adverts by running ffmpeg on generated sources. plan()
 * turns the sample content into a flat list of jobs, each either an encode with ffmpeg arguments
 * or a link to a file another job makes. generate() leaves out the jobs whose output exists, runs
 * the encodes on several threads, and makes the links only after all the threads have ended
 * without a failure, since links point at encoded files. Every file is made under a temporary name
 * and renamed into place, so a run that was cut short can be repeated and makes just what is
 * absent.
 */
#include "demohosts/MediaGenerator.h"

#include "demohosts/PictureDesign.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <stdexcept>
#include <thread>

// POSIX leaves it to the program to declare this; it hands our environment on to ffmpeg.
extern char** environ;

namespace demohosts {

namespace fs = std::filesystem;

MediaFolders MediaFolders::under(const fs::path& mediaDir) {
    return {mediaDir / "app", mediaDir / "ads", mediaDir / "radio"};
}

namespace {

// Takes one frame of the filter graph. The format and codec are named because some advert pictures
// get no file extension for ffmpeg to go by, and "-update 1" makes it write a single file, not a
// numbered series.
std::vector<std::string> picture(const std::string& graph) {
    return {"-f", "lavfi", "-i",    graph, "-frames:v", "1",       "-q:v",
            "4",  "-c:v",  "mjpeg", "-f",  "image2",    "-update", "1"};
}

// A short tune of four notes over the song's base frequency, pulsing twice a second so that level meters
// have something to show, mono.
std::vector<std::string> song(const SampleSong& s, const std::string& artist) {
    // mod(t*2,4) moves to the next note every half second and starts over after 2 seconds. The
    // steps are 0, 3, 6 and 9 semitones: with a base of 220 Hz the notes are about 220, 262, 311
    // and 370 Hz. The loudness factor runs from 0.3 to 1, so with the leading 0.8 the peak stays
    // below full scale. The quotes around the expression keep its commas from being read as filter
    // separators.
    const std::string f = std::to_string(s.baseFrequencyHz);
    const std::string expr =
        "0.8*sin(2*PI*" + f + "*pow(2,floor(mod(t*2,4))*3/12)*t)*(0.3+0.7*abs(sin(2*PI*t)))";
    return {"-f",
            "lavfi",
            "-i",
            "aevalsrc='" + expr + "':s=22050:d=" + std::to_string(s.durationSec),
            "-ac",
            "1",
            "-c:a",
            "libmp3lame",
            "-b:a",
            "32k",
            "-id3v2_version",
            "3",
            "-metadata",
            "title=" + s.title,
            "-metadata",
            "artist=" + artist,
            "-metadata",
            "album=" + s.albumName};
}

// Both sources last 4 seconds. "+faststart" puts the index at the front of the file, so a player
// can begin before it has the whole file.
std::vector<std::string> videoAdvert() {
    return {"-f",         "lavfi",   "-i",        "testsrc=size=320x240:rate=15:duration=4",
            "-f",         "lavfi",   "-i",        "sine=frequency=660:duration=4",
            "-c:v",       "libx264", "-preset",   "veryfast",
            "-pix_fmt",   "yuv420p", "-c:a",      "aac",
            "-b:a",       "48k",     "-shortest", "-movflags",
            "+faststart", "-f",      "mp4"};
}

// Output 7 of process 1234 becomes ".gen-1234-7.jpg". The index keeps the workers of one run
// apart, the process id keeps two runs apart, and the name stays in the output's own folder so
// that the rename does not cross file systems.
std::string tempName(const fs::path& output, std::size_t index) {
    // ffmpeg reads "%" in an output name as an image-sequence pattern, so the temporary name is
    // plain and the real name (which may carry any album title) is given by a rename.
    return ".gen-" + std::to_string(getpid()) + "-" + std::to_string(index) + output.extension().string();
}

// Runs a program and waits for it; true only for a normal exit with code 0, so a crash or a kill
// by a signal counts as failure. posix_spawn does not search PATH, so the first argument has to be
// a path to the program.
bool runProgram(const std::vector<std::string>& argv, const fs::path& logFile) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Opened for appending, because several ffmpeg processes write their errors to this one log at
    // the same time.
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    // A signal can interrupt the wait without the child having ended; leaving then would abandon a
    // running encode.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// "ad_tour" reads as "Tour".
std::string advertHeadline(const std::string& name) {
    // One prefix at most is cut: "exit_new_album" gives "New album", and a name with neither
    // prefix is kept whole. Only the first letter is raised.
    std::string words = name.rfind("ad_", 0) == 0     ? name.substr(3)
                        : name.rfind("exit_", 0) == 0 ? name.substr(5)
                                                      : name;
    std::replace(words.begin(), words.end(), '_', ' ');
    if (!words.empty())
        words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
    return words;
}

} // namespace

MediaGenerator::MediaGenerator(const SampleContent& content, MediaFolders folders, std::string ffmpeg)
    : m_content(content), m_folders(std::move(folders)), m_ffmpeg(std::move(ffmpeg)) {}

// Lists every file wanted, whether it exists or not. A job with an empty linkTo is an encode. Each
// link job here points at the output of an encode, never at another link, so the links need no
// order among themselves.
std::vector<MediaGenerator::Job> MediaGenerator::plan() const {
    const SampleContent& c = m_content;
    const fs::path& app = m_folders.app;
    std::vector<Job> jobs;
    auto image = [&](fs::path out, const std::string& graph) {
        jobs.push_back({std::move(out), picture(graph), {}});
    };
    const std::string& artist = c.identity.artistName;

    for (const SampleAlbum& album : c.albums) {
        const fs::path folder = app / c.albumFolder(album.name);
        std::vector<std::string> titles;
        for (const SampleSong& s : album.songs)
            titles.push_back(s.title);
        image(folder / ("resize_" + album.name + ".jpg"),
              design::cover(300, album.coverColor, album.name, artist));
        image(folder / ("resized_" + album.name + "_back.jpg"),
              design::backCover(300, album.coverColor, album.name, titles));
        // The same cover design again at 80 instead of 300, drawn afresh and not scaled down.
        image(folder / ("resize2_" + album.name + ".jpg"),
              design::cover(80, album.coverColor, album.name, artist));
        for (int i = 1; i <= 4; ++i)
            image(app / c.albumPhoto(album.name, i), design::photo(400, 230, album.coverColor, album.name,
                                                                   "Session photo " + std::to_string(i)));
        for (const SampleSong& s : album.songs)
            jobs.push_back({app / c.songFolder(album.name) / (s.title + ".mp3"), song(s, artist), {}});
    }
    for (const SamplePhoto& p : c.artistPhotos)
        image(app / p.image, design::photo(400, 420, p.color, p.name, p.date));
    for (const SampleProduct& p : c.products) {
        image(app / p.frontImage, design::product(300, 360, p.color, p.name, p.price));
        image(app / p.backImage, design::product(300, 360, "0x202020", p.type, p.price));
    }
    image(app / c.infoImage,
          design::card(420, 300, "0x203050", artist + " fan app",
                       {"Songs, albums and radio", "Live streams and videos", "News from the band"}));
    image(app / c.welcomeImage,
          design::card(420, 300, "0x1f4e8c", artist,
                       {"Listen first to new songs", "Watch every live show", "Talk with other fans"}));
    image(app / c.fallbackImage, design::card(420, 300, "0x502030", artist, {"Welcome to the fan network"}));
    for (const SampleStream& s : c.streams)
        if (!s.flyer.empty())
            image(app / s.flyer, design::flyer(360, 480, s.name, s.info));

    // Screen adverts fill the 404 x 110 slot of the menu; exit adverts the top of the exit screens, whose
    // slot starts 6 units left of the screen.
    for (const SampleAdvert& ad : c.screenAdverts) {
        image(m_folders.ads / "app_ads" / ad.name,
              design::banner(404, 110, ad.color, advertHeadline(ad.name), "Open"));
        // The same advert picture under a second name: "ad_tour" is also reachable as
        // "ad_tour.jpg" without a second encode.
        jobs.push_back(
            {m_folders.ads / "app_ads" / (ad.name + ".jpg"), {}, m_folders.ads / "app_ads" / ad.name});
    }
    for (const SampleAdvert& ad : c.exitAdverts)
        image(m_folders.ads / "app_artist_ads" / ad.name,
              design::poster(474, 400, 6, ad.color, advertHeadline(ad.name), "A word from " + artist,
                             "Tap to see"));
    jobs.push_back({m_folders.ads / "app_ads" / "spot.mp4", videoAdvert(), {}});
    // The app's video is the advert clip under another name, so it is encoded once.
    jobs.push_back({app / c.appVideo, {}, m_folders.ads / "app_ads" / "spot.mp4"});

    // Covers fit the radio's 150 x 150 cover place; each has its own colour so the rotation shows.
    const char* coverColours[] = {"0xff8040", "0x40a0ff", "0x60d060", "0xd060c0"};
    // The colours repeat after four covers, so the fifth has the first one's colour again; the
    // number in the title still tells them apart.
    for (std::size_t i = 0; i < c.radioCovers.size(); ++i)
        image(m_folders.radio / "songs" / c.radioCovers[i],
              design::cover(150, coverColours[i % 4], "Radio " + std::to_string(i + 1), artist));
    // Radio plays the same recordings as the albums, so each song becomes a link to its album file
    // instead of a second encode.
    for (const SampleAlbum& album : c.albums)
        for (const SampleSong& s : album.songs)
            jobs.push_back({m_folders.radio / "songs" / c.radioSongFile(s),
                            {},
                            app / c.songFolder(album.name) / (s.title + ".mp3")});
    return jobs;
}

// Returns how many files were made, 0 when everything was there. Throws if an encode failed.
std::size_t MediaGenerator::generate(unsigned parallel, const fs::path& logFile) const {
    const std::vector<Job> jobs = plan();
    // These point into jobs, which must not change while they are in use.
    std::vector<const Job*> encodes;
    std::vector<const Job*> links;
    for (const Job& job : jobs) {
        // Only existence is checked. After a change to a design or to the sample content, the old
        // file has to be deleted before it is made anew.
        if (fs::exists(job.output))
            continue;
        (job.linkTo.empty() ? encodes : links).push_back(&job);
    }
    if (encodes.empty() && links.empty())
        return 0;
    fs::create_directories(logFile.parent_path());

    std::atomic<std::size_t> next{0};
    std::mutex failMutex;
    std::string failure;
    auto worker = [&] {
        for (;;) {
            // The atomic counter gives each index to one worker, so no two encode the same file,
            // and a worker that gets a long job does not hold up the others.
            const std::size_t i = next++;
            if (i >= encodes.size())
                return;
            const Job& job = *encodes[i];
            fs::create_directories(job.output.parent_path());
            const fs::path temp = job.output.parent_path() / tempName(job.output, i);
            std::vector<std::string> argv = {m_ffmpeg, "-nostdin", "-hide_banner", "-v", "error", "-y"};
            argv.insert(argv.end(), job.ffmpegArgs.begin(), job.ffmpegArgs.end());
            argv.push_back(temp.string());
            std::error_code ec;
            if (runProgram(argv, logFile)) {
                // The real name appears only once ffmpeg has finished, so the existence check
                // above never takes a half-written file for a complete one.
                fs::rename(temp, job.output, ec);
                if (!ec)
                    continue;
            }
            fs::remove(temp, ec);
            std::lock_guard lock(failMutex);
            // Only the first failure is kept for the message. The workers carry on with the
            // remaining encodes, so the next run has less to do.
            if (failure.empty())
                failure = job.output.string();
        }
    };
    std::vector<std::thread> threads;
    // A parallel value of 0 still gets one thread; with none, nothing would be encoded and no
    // failure noticed.
    for (unsigned t = 0; t < std::max(1u, parallel); ++t)
        threads.emplace_back(worker);
    for (auto& t : threads)
        t.join();
    // Read without the lock, as all the workers have been joined. Throwing here keeps the links
    // from being tried when their source may be absent.
    if (!failure.empty())
        throw std::runtime_error("ffmpeg could not make " + failure + " (see " + logFile.string() + ")");

    for (const Job* job : links) {
        fs::create_directories(job->output.parent_path());
        // One fixed index serves all the links, because they are made one at a time and each
        // temporary name is renamed away before the next.
        const fs::path temp = job->output.parent_path() / tempName(job->output, 100000);
        std::error_code ec;
        // A hard link cannot be made over an existing name, so a leftover from an earlier attempt
        // has to go first.
        fs::remove(temp, ec);
        fs::create_hard_link(job->linkTo, temp, ec);
        // Hard links fail across file systems, or where they are not supported; a full copy then
        // takes their place. This copy and the rename after it throw on error.
        if (ec)
            fs::copy_file(job->linkTo, temp, fs::copy_options::overwrite_existing);
        fs::rename(temp, job->output);
    }
    return encodes.size() + links.size();
}

} // namespace demohosts
