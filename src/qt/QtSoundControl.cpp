#include "qt/QtSoundControl.h"

#include <vector>

namespace qtplatform {

QtSoundControl::Registration& QtSoundControl::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        reset();
        m_stoppers = std::move(other.m_stoppers);
        m_id = other.m_id;
        other.m_stoppers.reset();
        other.m_id = 0;
    }
    return *this;
}

void QtSoundControl::Registration::reset() {
    if (auto stoppers = m_stoppers.lock()) {
        stoppers->erase(m_id);
    }
    m_stoppers.reset();
    m_id = 0;
}

QtSoundControl::Registration QtSoundControl::add(std::function<void()> stop) {
    const std::uint64_t id = m_nextId++;
    m_stoppers->emplace(id, std::move(stop));
    return Registration(m_stoppers, id);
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
