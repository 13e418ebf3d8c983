/*
 * Keeps string entries in an INI file through QSettings, converting between std::string and
 * QString on each call.
 */
#include "qt/PlainStore.h"

namespace qtplatform {

PlainStore::PlainStore(const std::string& filePath)
    : m_settings(QString::fromStdString(filePath), QSettings::IniFormat) {}

std::optional<std::string> PlainStore::read(const std::string& key) {
    const QString name = QString::fromStdString(key);
    // Asked first because value() would turn a missing key into an empty string, which looks like
    // a stored empty value.
    if (!m_settings.contains(name)) {
        return std::nullopt;
    }
    return m_settings.value(name).toString().toStdString();
}

bool PlainStore::write(const std::string& key, const std::string& value) {
    m_settings.setValue(QString::fromStdString(key), QString::fromStdString(value));
    // Writes the change out now, so that status() covers the file access too.
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

bool PlainStore::remove(const std::string& key) {
    m_settings.remove(QString::fromStdString(key));
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

} // namespace qtplatform
