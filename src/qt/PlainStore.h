#pragma once

#include "platform/KeyValueStore.h"

#include <QSettings>

#include <string>

namespace qtplatform {

// The plain store "test" that earlier installations left: an INI file read and written through QSettings.
class PlainStore : public platform::KeyValueStore {
public:
    explicit PlainStore(const std::string& filePath);

    std::optional<std::string> read(const std::string& key) override;
    bool write(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;

private:
    QSettings m_settings;
};

} // namespace qtplatform
