#pragma once

#include "platform/Sound.h"
#include "qt/QtSound.h"
#include "qt/QtSoundControl.h"
#include "qt/SongSource.h"

#include <memory>

namespace qtplatform {

// Makes QtSounds that download from one song source and obey its sound switch, and keeps
// the list of those alive for automation.
class QtSoundFactory : public platform::SoundFactory {
public:
    QtSoundFactory(SongSource& songs, QtSoundControl& control);
    QtSoundFactory(const QtSoundFactory&) = delete;
    QtSoundFactory& operator=(const QtSoundFactory&) = delete;

    std::unique_ptr<platform::Sound> createSound() override;
    std::unique_ptr<QtSound> createQtSound();

    // Every sound this factory made that still lives, oldest first.
    const QtSound::LiveSounds& liveSounds() const { return *m_live; }

private:
    SongSource& m_songs;
    QtSoundControl& m_control;
    std::shared_ptr<QtSound::LiveSounds> m_live = std::make_shared<QtSound::LiveSounds>();
};

} // namespace qtplatform
