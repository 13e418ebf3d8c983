// Writes the protected store of DIR over and over until it is killed: each value is "value-N" followed by a
// long padding, so that a kill lands in the middle of writes. Prints "writing" once the first write is done.

#include "qt/ProtectedStore.h"
#include "qt/StoreKeyProvider.h"

#include <cstdio>
#include <string>

namespace {

class QuietLog : public platform::DebugLog {
public:
    void write(std::string_view, std::string_view) override {}
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_writer_helper DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    QuietLog log;
    qtplatform::StoreKey key = qtplatform::StoreKeyProvider::obtain({dir, false}, log);
    qtplatform::ProtectedStore store(dir + "/protected.store", key, log);
    const std::string padding(256 * 1024, 'p');
    for (long n = 0;; ++n) {
        if (!store.write("googleID", "value-" + std::to_string(n) + "|" + padding)) {
            return 1;
        }
        if (n == 0) {
            std::printf("writing\n");
            std::fflush(stdout);
        }
    }
}
