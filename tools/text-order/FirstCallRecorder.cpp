// Records, for a traced build, each function of ours the first time it runs, in the order they first run:
// the compiler's -finstrument-functions hooks land here. With ARTIST_FIRST_CALLS=<file> set, every new
// function is appended to that file at once as "<object file> <offset in it>", so a run that is killed still
// leaves everything it ran; scripts/order-startup-text.sh turns the offsets into symbol names.
// Nothing here may itself be instrumented or allocate: the hooks run before main and on every thread.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Enough slots for every function of the app and its core several times over; a full table stops recording.
constexpr std::size_t kSlots = std::size_t{1} << 20;
std::atomic<std::uintptr_t> g_seen[kSlots];
std::atomic<int> g_fd{-2};

__attribute__((no_instrument_function)) int outputFd() {
    int fd = g_fd.load(std::memory_order_acquire);
    if (fd != -2) {
        return fd;
    }
    const char* path = std::getenv("ARTIST_FIRST_CALLS");
    int opened = path ? ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    int expected = -2;
    if (!g_fd.compare_exchange_strong(expected, opened, std::memory_order_acq_rel)) {
        if (opened >= 0) {
            ::close(opened);
        }
        return expected;
    }
    return opened;
}

// True for the first caller that brings `address`; linear probing over a table that is never cleared.
__attribute__((no_instrument_function)) bool firstTime(std::uintptr_t address) {
    std::size_t slot = (address >> 4) * 0x9E3779B97F4A7C15ull >> 44;
    for (std::size_t probe = 0; probe < kSlots; ++probe, slot = (slot + 1) & (kSlots - 1)) {
        std::uintptr_t current = g_seen[slot].load(std::memory_order_relaxed);
        if (current == address) {
            return false;
        }
        if (current == 0) {
            if (g_seen[slot].compare_exchange_strong(current, address, std::memory_order_relaxed)) {
                return true;
            }
            if (current == address) {
                return false;
            }
        }
    }
    return false;
}

__attribute__((no_instrument_function)) void record(void* function) {
    const int fd = outputFd();
    if (fd < 0 || !firstTime(reinterpret_cast<std::uintptr_t>(function))) {
        return;
    }
    Dl_info info{};
    if (::dladdr(function, &info) == 0 || info.dli_fname == nullptr) {
        return;
    }
    char line[4096];
    const auto offset =
        reinterpret_cast<std::uintptr_t>(function) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    const int length =
        std::snprintf(line, sizeof line, "%s %lx\n", info.dli_fname, static_cast<unsigned long>(offset));
    if (length > 0 && static_cast<std::size_t>(length) < sizeof line) {
        // One write per line: with O_APPEND, lines of several threads and objects never interleave.
        [[maybe_unused]] const ssize_t written = ::write(fd, line, static_cast<std::size_t>(length));
    }
}

} // namespace

extern "C" {

__attribute__((no_instrument_function, visibility("default"))) void __cyg_profile_func_enter(void* function,
                                                                                             void*) {
    record(function);
}

__attribute__((no_instrument_function, visibility("default"))) void __cyg_profile_func_exit(void*, void*) {}
}
