#include "qt/QtSoundControl.h"

#include "qt/MediaModule.h"

#include <vector>

namespace qtplatform {

MediaEngine* QtSoundControl::mediaEngine() const {
    return m_media ? m_media->engine() : nullptr;
}

void QtSoundControl::stopAllSound() {
    // A stop action may drop registrations (its own or another's): walk a snapshot of the ids and run only
    // those still registered.
    std::vector<std::uint64_t> ids;
    ids.reserve(m_stoppers->size());
    for (const auto& [id, stop] : *m_stoppers) {
        ids.push_back(id);
    }
    for (std::uint64_t id : ids) {
        auto it = m_stoppers->find(id);
        if (it != m_stoppers->end()) {
            auto stop = it->second;
            stop();
        }
    }
}

} // namespace qtplatform
