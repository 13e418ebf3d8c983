#pragma once

#include "qt/SongSource.h"

namespace qtplatform {

class NetworkModule;

// The songs' downloads through the network module, made on the first song: a song is asked for only after
// the first frame, so it loads the module if nothing has yet.
class ModuleSongSource : public SongSource {
public:
    explicit ModuleSongSource(NetworkModule& module) : m_module(module) {}

    std::unique_ptr<SongDownload> get(const QUrl& url, qint64 from, SongDownload::Events events) override;
    std::string whyNot() const override;

private:
    NetworkModule& m_module;
    std::unique_ptr<SongSource> m_source;
};

} // namespace qtplatform
