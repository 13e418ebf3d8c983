// demo-hosts: the app's five remote hosts on loopback, with sample content.
#include "demohosts/DemoHosts.h"
#include "demohosts/LiveServer.h"
#include "demohosts/Options.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const demohosts::ParsedOptions options =
        demohosts::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.showHelp) {
        std::cout << demohosts::usage();
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << "demo-hosts: " << options.error << "\n" << demohosts::usage();
        return 2;
    }

    // SIGINT and SIGTERM are taken by sigwait below, so every thread started from here on blocks them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    if (options.exitWithParent) {
        // The parent's end then arrives as a SIGTERM, taken by sigwait like any other. A parent gone before
        // the request was made has left this process to init already.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() == 1) {
            return 0;
        }
    }

    try {
        demohosts::DemoHosts hosts(options.config);
        hosts.prepare();
        if (!hosts.start()) {
            std::cerr << "demo-hosts: cannot listen on 127.0.0.1 ports " << options.config.basePort << " to "
                      << options.config.basePort + 4 << "\n";
            return 1;
        }
        if (const demohosts::LiveServer* live = hosts.liveServer())
            std::cout << "demo-hosts live streams on rtmp://" << live->server() << std::endl;
        std::cout << "demo-hosts ready" << std::endl;
        int received = 0;
        sigwait(&signals, &received);
        std::cerr << "demo-hosts: stopping\n";
        hosts.stop();
    } catch (const std::exception& e) {
        std::cerr << "demo-hosts: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
