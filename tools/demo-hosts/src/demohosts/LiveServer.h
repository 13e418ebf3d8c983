#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace demohosts {

// The live-stream side of the demo hosts: an nginx RTMP server on 127.0.0.1 and one ffmpeg publisher per
// stream name, each looping a generated 320x240 picture with a tone. Their config, logs and pid file live
// in their own folder of the data folder. The children are told to end when the demo hosts die, so none
// outlives them.
class LiveServer {
public:
    struct Settings {
        std::filesystem::path folder;
        int port = 0;
        std::string nginx = "/usr/sbin/nginx";
        std::string module = "/usr/lib/nginx/modules/ngx_rtmp_module.so";
        std::string ffmpeg = "/usr/bin/ffmpeg";
        // The names to publish, as players ask for them.
        std::vector<std::string> streamNames;
    };

    // Whether a publisher prints its progress ("frame=" lines) on its error output: a caller that reads it
    // learns when the stream is being sent.
    enum class Progress { Quiet, Printed };

    // The command line of a publisher of `streamName` to the server on 127.0.0.1:port, program first.
    static std::vector<std::string> publisherCommand(const std::string& ffmpeg, int port,
                                                     const std::string& streamName,
                                                     Progress progress = Progress::Quiet);

    explicit LiveServer(Settings settings);
    ~LiveServer();
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    // Starts the server and the publishers; false (with the reason in error()) when the server cannot run.
    // A publisher that fails only leaves its stream unpublished, noted in its log.
    bool start();
    void stop();

    bool isRunning() const { return m_server > 0; }
    const std::string& error() const { return m_error; }
    // theserver of the app profile: what follows "rtmp://".
    std::string server() const { return "127.0.0.1:" + std::to_string(m_settings.port) + "/live"; }

private:
    bool writeConfig();
    pid_t spawn(const std::vector<std::string>& args, const std::filesystem::path& log);
    bool waitUntilListening(int timeoutMs);
    static void end(pid_t& pid);

    Settings m_settings;
    pid_t m_server = 0;
    std::vector<pid_t> m_publishers;
    std::string m_error;
};

} // namespace demohosts
