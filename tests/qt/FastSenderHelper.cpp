// A host that answers every request with a body sent as fast as loopback takes it: a tight send() loop in a
// process of its own, so that nothing on the client's side slows it down.
//
//   fast_sender_helper [--repeat FILE] [--declare BYTES] [--budget BYTES]
//
// Listens on 127.0.0.1 at a free port and prints the port on a line of its own. Each connection gets a 200
// reply whose body is FILE's bytes over and over (64 KiB of 'a' without --repeat), with a Content-Length of
// BYTES when --declare is given and closed-delimited otherwise, until the client goes away or BUDGET bytes
// (1 GiB by default) went out. The helper ends when its standard input closes or after two minutes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

struct Options {
    std::string body = std::string(64 * 1024, 'a');
    long long declaredBytes = -1;
    long long budgetBytes = 1LL << 30;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--repeat") {
            std::ifstream in(value, std::ios::binary);
            options.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (options.body.empty()) {
                return false;
            }
        } else if (flag == "--declare") {
            options.declaredBytes = std::atoll(value);
        } else if (flag == "--budget") {
            options.budgetBytes = std::atoll(value);
        } else {
            return false;
        }
    }
    return argc % 2 == 1;
}

// The request itself does not matter; reading its head keeps the client from seeing a reset.
void readRequestHead(int fd) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return;
        }
        head.append(buffer, static_cast<std::size_t>(got));
    }
}

bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

void serve(int fd, const Options& options) {
    readRequestHead(fd);
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
    if (options.declaredBytes >= 0) {
        head += "Content-Length: " + std::to_string(options.declaredBytes) + "\r\n";
    }
    head += "\r\n";
    long long left = options.budgetBytes;
    if (options.declaredBytes >= 0 && options.declaredBytes < left) {
        left = options.declaredBytes;
    }
    if (sendAll(fd, head.data(), head.size())) {
        while (left > 0) {
            const std::size_t size =
                std::min<std::size_t>(options.body.size(), static_cast<std::size_t>(left));
            if (!sendAll(fd, options.body.data(), size)) {
                break;
            }
            left -= static_cast<long long>(size);
        }
    }
    ::close(fd);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: fast_sender_helper [--repeat FILE] [--declare BYTES] [--budget BYTES]\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    ::alarm(120);
    const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listening, 16) != 0 ||
        ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("fast_sender_helper: listen");
        return 1;
    }
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    // The parent's end of the pipe closes when it goes, however it goes.
    std::thread([] {
        char byte = 0;
        while (::read(STDIN_FILENO, &byte, 1) > 0) {
        }
        std::_Exit(0);
    }).detach();
    for (;;) {
        const int fd = ::accept(listening, nullptr, nullptr);
        if (fd < 0) {
            continue;
        }
        std::thread(serve, fd, std::cref(options)).detach();
    }
}
