/*
 * Makes the module's song source on the first successful get() and forwards downloads to it; with
 * the module refused, get() returns null and whyNot() tells the reason.
 */
#include "qt/ModuleSongSource.h"

#include "qt/NetworkEngine.h"
#include "qt/NetworkModule.h"

namespace qtplatform {

std::unique_ptr<SongDownload> ModuleSongSource::get(const QUrl& url, qint64 from,
                                                    SongDownload::Events events) {
    if (!m_source) {
        // The download must be returned at once, so this cannot wait in whenLoaded(): engine()
        // loads even a held module.
        NetworkEngine* engine = m_module.engine();
        QNetworkAccessManager* manager = m_module.manager();
        if (!engine || !manager) {
            return nullptr;
        }
        m_source = engine->createSongSource(*manager);
    }
    return m_source->get(url, from, std::move(events));
}

std::string ModuleSongSource::whyNot() const {
    return "no network: " + m_module.refusal();
}

} // namespace qtplatform
