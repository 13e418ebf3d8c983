#pragma once

#include "qt/SongDownload.h"

#include <QUrl>

#include <memory>
#include <string>

namespace qtplatform {

// Starts the songs' downloads.
class SongSource {
public:
    virtual ~SongSource() = default;
    // Asks for `url` from byte `from` on (a range request when above 0); nullptr when nothing can be
    // downloaded, whyNot() says why.
    virtual std::unique_ptr<SongDownload> get(const QUrl& url, qint64 from, SongDownload::Events events) = 0;
    virtual std::string whyNot() const { return {}; }
};

} // namespace qtplatform
