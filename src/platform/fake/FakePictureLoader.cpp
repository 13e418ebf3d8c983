/*
 * Queues each load with its callback until the test settles it. finish() settles the loads of one
 * address for complete() and fail(), while completeAll() settles whatever is pending.
 */
#include "platform/fake/FakePictureLoader.h"

namespace fake {

void FakePictureLoader::load(const std::string& url,
                             std::function<void(std::shared_ptr<const platform::Picture>)> onLoaded) {
    m_requested.push_back(url);
    m_pending.push_back(Pending{url, std::move(onLoaded)});
}

bool FakePictureLoader::finish(const std::string& url, bool succeed, int widthPx, int heightPx) {
    // Matches leave m_pending before any callback runs, so a callback may call load() for the same
    // address; that new load waits for a later call.
    std::vector<Pending> matching;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->url == url) {
            matching.push_back(std::move(*it));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& pending : matching) {
        // Null tells the callback that the load failed.
        pending.onLoaded(succeed ? std::make_shared<FakePicture>(url, widthPx, heightPx) : nullptr);
    }
    return !matching.empty();
}

bool FakePictureLoader::complete(const std::string& url, int widthPx, int heightPx) {
    return finish(url, true, widthPx, heightPx);
}

bool FakePictureLoader::fail(const std::string& url) {
    return finish(url, false, 0, 0);
}

void FakePictureLoader::completeAll(int widthPx, int heightPx) {
    // Emptied first for the same reason: loads started by these callbacks stay pending.
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto& p : pending) {
        p.onLoaded(std::make_shared<FakePicture>(p.url, widthPx, heightPx));
    }
}

} // namespace fake
