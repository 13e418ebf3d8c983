/*
 * Turns a module address into the app body that an installed Qt plugin provides. load answers from
 * m_loaded when it can and otherwise calls loadFrom, which checks the address, then the file, then
 * the plugin's root object and its body, and stops at the first step that fails. A failure is
 * logged through refuse and gives a null pointer.
 */
#include "qt/QtModuleLoader.h"

#include "qt/AppModule.h"
#include "qt/PluginFileCheck.h"

#include <QPluginLoader>

namespace qtplatform {

QtModuleLoader::QtModuleLoader(platform::DebugLog& log, QString moduleFolder)
    : m_log(log), m_folder(std::move(moduleFolder)) {}

// The loaders go, their libraries stay loaded: a QPluginLoader unloads nothing when it is destroyed.
QtModuleLoader::~QtModuleLoader() = default;

std::shared_ptr<const stage::AppBody> QtModuleLoader::load(const std::string& address) {
    if (auto it = m_loaded.find(address); it != m_loaded.end()) {
        return it->second;
    }
    auto body = loadFrom(address);
    if (body) {
        // Only successes are remembered, so a module that was refused is tried afresh at the next
        // call.
        m_loaded[address] = body;
    }
    return body;
}

std::shared_ptr<const stage::AppBody> QtModuleLoader::loadFrom(const std::string& address) {
    if (!platform::isModuleAddress(address)) {
        refuse(address, "the address does not name an installed module");
        return nullptr;
    }
    const PluginFileCheck rules(m_folder, QStringLiteral(ARTIST_APP_MODULE_IID), "an app module",
                                "the module folder");
    PluginFileCheck::Result checked = rules.check(QString::fromStdString(address) + ".so");
    if (!checked.loader) {
        refuse(address, checked.refusal);
        return nullptr;
    }
    std::unique_ptr<QPluginLoader> library = std::move(checked.loader);
    // instance() loads the library if needed and returns null when that fails. qobject_cast passes
    // null on, so the one test below covers both a failed load and a foreign root object; root
    // tells them apart for the log.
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
