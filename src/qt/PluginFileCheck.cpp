/*
 * Vets a plugin library by its file name, going from its location to the interface its metadata
 * names, and hands back either a loader or the reason for refusal. The first rule that fails ends
 * the check.
 */
#include "qt/PluginFileCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>

namespace qtplatform {

PluginFileCheck::PluginFileCheck(QString folder, QString iid, std::string kind, std::string folderName)
    : m_folder(std::move(folder)), m_iid(std::move(iid)), m_kind(std::move(kind)),
      m_folderName(std::move(folderName)) {}

PluginFileCheck::Result PluginFileCheck::check(const QString& fileName) const {
    const QFileInfo file(QDir(m_folder).filePath(fileName));
    // A name with a slash could reach into another folder, so it is refused in the same words as a
    // missing file.
    if (fileName.contains('/') || !file.exists()) {
        return refused("it is not installed in " + m_folder.toStdString());
    }
    // A link that leads out of the folder names a library that was not installed with the app.
    if (QFileInfo(file.canonicalPath()).canonicalFilePath() != QFileInfo(m_folder).canonicalFilePath()) {
        return refused("its library lies outside " + m_folderName);
    }
    auto library = std::make_unique<QPluginLoader>(file.canonicalFilePath());
    const QString iid = library->metaData().value("IID").toString();
    // A file that is no Qt plugin yields empty metadata and so an empty IID; errorString() then
    // tells why.
    if (iid.isEmpty()) {
        return refused("it is not " + m_kind + " (" + library->errorString().toStdString() + ")");
    }
    if (iid != m_iid) {
        return refused("it is not " + m_kind + " (its plugin is a " + iid.toStdString() + ")");
    }
    return Result{std::move(library), {}};
}

PluginFileCheck::Result PluginFileCheck::refused(std::string why) const {
    return Result{nullptr, std::move(why)};
}

} // namespace qtplatform
