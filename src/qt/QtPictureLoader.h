#pragma once

#include "platform/DebugLog.h"
#include "platform/HttpClient.h"
#include "platform/PictureLoader.h"

namespace qtplatform {

// Fetches pictures over the app's HTTP client and decodes them with QImage (JPEG, PNG, and the first frame of
// a GIF). A failed fetch, an undecodable body or a picture of more than kMaxPixels gives nullptr; the last
// is refused from its header, before anything is decoded, with a debug-log line.
class QtPictureLoader : public platform::PictureLoader {
public:
    // 4096 x 4096: 64 MiB once decoded, four times the largest picture any screen shows.
    static constexpr long long kMaxPixels = 4096LL * 4096LL;

    QtPictureLoader(platform::HttpClient& http, platform::DebugLog& log) : m_http(http), m_log(log) {}

    void load(const std::string& url,
              std::function<void(std::shared_ptr<const platform::Picture>)> onLoaded) override;

    // Decodes a picture from its bytes; nullptr when they are not a picture.
    static std::shared_ptr<const platform::Picture> decode(const std::string& bytes);
    // Whether a picture of that size may be decoded.
    static bool fits(int width, int height) {
        return width > 0 && height > 0 && static_cast<long long>(width) * height <= kMaxPixels;
    }

private:
    platform::HttpClient& m_http;
    platform::DebugLog& m_log;
};

} // namespace qtplatform
