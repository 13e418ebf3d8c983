#include "qt/QtModuleLoader.h"

#include "qt/AppModule.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>

namespace qtplatform {

QtModuleLoader::QtModuleLoader(platform::DebugLog& log, QString moduleFolder)
    : m_log(log), m_folder(std::move(moduleFolder)) {}

// The loaders go, their libraries stay loaded: a QPluginLoader unloads nothing when it is destroyed.
QtModuleLoader::~QtModuleLoader() = default;

QString QtModuleLoader::fileOf(const std::string& address) const {
    return QDir(m_folder).filePath(QString::fromStdString(address) + ".so");
}

std::shared_ptr<const stage::AppBody> QtModuleLoader::load(const std::string& address) {
    if (auto it = m_loaded.find(address); it != m_loaded.end()) {
        return it->second;
    }
    auto body = loadFrom(address);
    if (body) {
        m_loaded[address] = body;
    }
    return body;
}

std::shared_ptr<const stage::AppBody> QtModuleLoader::loadFrom(const std::string& address) {
    if (!platform::isModuleAddress(address)) {
        refuse(address, "the address does not name an installed module");
        return nullptr;
    }
    const QFileInfo file(fileOf(address));
    if (!file.exists()) {
        refuse(address, "it is not installed in " + m_folder.toStdString());
        return nullptr;
    }
    // A link that leads out of the module folder names a library that was not installed with the app.
    if (QFileInfo(file.canonicalPath()).canonicalFilePath() != QFileInfo(m_folder).canonicalFilePath()) {
        refuse(address, "its library lies outside the module folder");
        return nullptr;
    }
    auto library = std::make_unique<QPluginLoader>(file.canonicalFilePath());
    const QString iid = library->metaData().value("IID").toString();
    if (iid.isEmpty()) {
        const QString error = library->errorString();
        refuse(address, "it is not an app module (" + error.toStdString() + ")");
        return nullptr;
    }
    if (iid != QStringLiteral(ARTIST_APP_MODULE_IID)) {
        refuse(address, "it is not an app module (its plugin is a " + iid.toStdString() + ")");
        return nullptr;
    }
    QObject* root = library->instance();
    auto* module = qobject_cast<AppModule*>(root);
    if (!module) {
        refuse(address, "it cannot be loaded (" +
                            (root ? std::string("its root object is not an app module")
                                  : library->errorString().toStdString()) +
                            ")");
        return nullptr;
    }
    std::shared_ptr<const stage::AppBody> body = module->body();
    if (!body) {
        refuse(address, "it provides no app body");
        return nullptr;
    }
    m_log.write("module",
                "module " + address + " loaded: the " + body->name() + ", root " + body->rootClass());
    m_libraries[address] = std::move(library);
    return body;
}

void QtModuleLoader::refuse(const std::string& address, const std::string& why) {
    m_log.write("module", "module " + address + " not loaded (" + why + ")");
}

} // namespace qtplatform
