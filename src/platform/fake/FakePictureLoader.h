#pragma once

#include "platform/PictureLoader.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fake {

class FakePicture : public platform::Picture {
public:
    FakePicture(std::string url, int widthPx, int heightPx)
        : m_url(std::move(url)), m_widthPx(widthPx), m_heightPx(heightPx) {}
    int widthPx() const override { return m_widthPx; }
    int heightPx() const override { return m_heightPx; }
    const std::string& url() const { return m_url; }

private:
    std::string m_url;
    int m_widthPx;
    int m_heightPx;
};

// Records picture loads; each stays pending until the test completes or fails it.
class FakePictureLoader : public platform::PictureLoader {
public:
    void load(const std::string& url,
              std::function<void(std::shared_ptr<const platform::Picture>)> onLoaded) override;

    const std::vector<std::string>& requested() const { return m_requested; }
    // Completes every pending load of url (false when none): with a picture of that size, or as a failure.
    bool complete(const std::string& url, int widthPx = 100, int heightPx = 50);
    bool fail(const std::string& url);
    void completeAll(int widthPx = 100, int heightPx = 50);

private:
    struct Pending {
        std::string url;
        std::function<void(std::shared_ptr<const platform::Picture>)> onLoaded;
    };
    bool finish(const std::string& url, bool succeed, int widthPx, int heightPx);
    std::vector<std::string> m_requested;
    std::vector<Pending> m_pending;
};

} // namespace fake
