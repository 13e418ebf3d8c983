/*
 * Builds file replacement directly on POSIX calls, so that the result of one step is known before
 * the next begins. A write goes through create, permissions, bytes, fsync, close, then rename or
 * link, and last the folder's fsync; the step that fails decides the error text. The temporary
 * name carries the writer's process id, which ties writing to the later cleanup: the cleanup reads
 * the id back to tell an abandoned file from one still being written.
 */
#include "qt/AtomicFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace qtplatform {

namespace {

// tempNameFor() and removeLeftovers() must agree on this marker, or leftovers would no longer be
// recognised.
constexpr const char* kTempMarker = ".tmp-";

// Reads errno, so it has to run right after the failed call, before a close() or unlink() can
// overwrite it.
std::string reason(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// write() may take less than it is given: if it takes 4096 of 10000 bytes, the next round starts
// at offset 4096 with 5904 left.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool syncFolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare name such as "a.json" has no parent path; its folder is the current one.
    if (folder.empty()) {
        folder = ".";
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// For "a.json" and process 4211 this gives "a.json.tmp-4211-" and a random number. The random part
// keeps two writes of one process apart.
std::string tempNameFor(const std::string& path) {
    std::random_device random;
    std::uniform_int_distribution<unsigned long long> digits;
    return path + kTempMarker + std::to_string(::getpid()) + "-" + std::to_string(digits(random));
}

} // namespace

bool AtomicFile::write(const std::string& path, const std::string& bytes, unsigned permissions, Mode mode,
                       std::string* error) {
    std::string why;
    const std::string temp = tempNameFor(path);
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(permissions));
    if (fd < 0) {
        why = reason("create");
    } else {
        // The mode given to open() is narrowed by the umask; set it exactly.
        bool written = ::fchmod(fd, static_cast<mode_t>(permissions)) == 0 && writeAll(fd, bytes);
        if (!written) {
            why = reason("write");
        } else if (::fsync(fd) != 0) {
            written = false;
            why = reason("fsync");
        }
        if (::close(fd) != 0 && written) {
            written = false;
            why = reason("close");
        }
        if (written) {
            if (mode == Mode::CreateOnly) {
                // link() fails when the name exists, so two processes creating the file at once keep one.
                if (::link(temp.c_str(), path.c_str()) != 0) {
                    why = reason("link");
                    written = false;
                }
                ::unlink(temp.c_str());
            } else if (::rename(temp.c_str(), path.c_str()) != 0) {
                why = reason("rename");
                written = false;
            }
        }
        if (written) {
            // The final name already holds the new bytes here, so a failure from this step does
            // not mean that the old content is still in place.
            if (!syncFolderOf(path)) {
                why = reason("fsync folder");
                written = false;
            } else {
                return true;
            }
        }
        ::unlink(temp.c_str());
    }
    if (error) {
        *error = why;
    }
    return false;
}

std::optional<std::string> AtomicFile::read(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string out;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return std::nullopt;
        }
        // End of file. An empty file therefore gives an empty string, not nullopt.
        if (n == 0) {
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

void AtomicFile::removeLeftovers(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string prefix = target.filename().string() + kTempMarker;
    std::error_code ec;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) {
            continue;
        }
        // Another instance may be writing right now: only a writer that no longer runs left its file behind.
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        // Signal 0 delivers nothing and only tests whether the process exists; EPERM means it
        // exists but belongs to another user. strtol stops at the second dash, so "4211-987" gives
        // 4211.
        if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) {
            continue;
        }
        fs::remove(entry.path(), ec);
    }
}

} // namespace qtplatform
