#pragma once

#include "platform/DebugLog.h"
#include "platform/ModuleLoader.h"

#include <QString>

#include <map>
#include <memory>
#include <string>

class QPluginLoader;

namespace qtplatform {

// Loads app modules from one folder, the app's module folder (beside artist-app): the address "album-app"
// is the library "album-app.so" there. Before any of a library's code runs, its plugin metadata must name
// the app module interface; only then is its root object made and asked for its body.
//
// Libraries are never unloaded (QPluginLoader::unload is never called): the clips of a mounted body run
// the module's code for as long as the stage lives, and the process ends with them loaded.
class QtModuleLoader : public platform::ModuleLoader {
public:
    QtModuleLoader(platform::DebugLog& log, QString moduleFolder);
    ~QtModuleLoader() override;
    QtModuleLoader(const QtModuleLoader&) = delete;
    QtModuleLoader& operator=(const QtModuleLoader&) = delete;

    std::shared_ptr<const stage::AppBody> load(const std::string& address) override;

    const QString& moduleFolder() const { return m_folder; }

private:
    std::shared_ptr<const stage::AppBody> loadFrom(const std::string& address);
    void refuse(const std::string& address, const std::string& why);

    platform::DebugLog& m_log;
    QString m_folder;
    std::map<std::string, std::shared_ptr<const stage::AppBody>> m_loaded;
    std::map<std::string, std::unique_ptr<QPluginLoader>> m_libraries;
};

} // namespace qtplatform
