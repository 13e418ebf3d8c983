/*
 * Supplies one shared status object that drops the callback it is given, so nothing is ever
 * reported.
 */
#include "platform/NetworkStatus.h"

namespace platform {
namespace {

class UnknownNetworkStatus : public NetworkStatus {
public:
    void setOnReachable(std::function<void()>) override {}
};

} // namespace

NetworkStatus& networkStatusUnavailable() {
    static UnknownNetworkStatus status;
    return status;
}

} // namespace platform
