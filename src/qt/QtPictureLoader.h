#pragma once

#include "platform/PictureLoader.h"
#include "qt/QtHttpClient.h"

namespace qtplatform {

// Fetches pictures over the app's HTTP client and decodes them with QImage (JPEG, PNG, and the first frame of
// a GIF). A failed fetch or an undecodable body gives nullptr.
class QtPictureLoader : public platform::PictureLoader {
public:
    explicit QtPictureLoader(platform::HttpClient& http) : m_http(http) {}

    void load(const std::string& url,
              std::function<void(std::shared_ptr<const platform::Picture>)> onLoaded) override;

    // Decodes a picture from its bytes; nullptr when they are not a picture.
    static std::shared_ptr<const platform::Picture> decode(const std::string& bytes);

private:
    platform::HttpClient& m_http;
};

} // namespace qtplatform
