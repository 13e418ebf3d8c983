#pragma once

#include "platform/Picture.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// Loads pictures (JPEG, PNG, GIF) by URL.
//
// Contract: load() returns at once; onLoaded runs once on the event thread with the picture, or with nullptr
// when it could not be fetched or decoded. The stage places a picture only if its holder still wants it.
class PictureLoader {
public:
    virtual ~PictureLoader() = default;
    virtual void load(const std::string& url,
                      std::function<void(std::shared_ptr<const Picture>)> onLoaded) = 0;
};

} // namespace platform
