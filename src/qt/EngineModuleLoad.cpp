/*
 * Resolves the file name, has PluginFileCheck vet it, and only then asks for the plugin's root
 * object, which engine() casts; a failure at either step leaves its reason in m_refusal.
 */
#include "qt/EngineModuleLoad.h"

#include "qt/ModuleFolder.h"
#include "qt/PluginFileCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace qtplatform {

EngineModuleLoad::EngineModuleLoad(const std::string& file, const QString& iid, const std::string& kind) {
    QString path = QString::fromStdString(file);
    if (QDir::isRelativePath(path)) {
        path = moduleFolder() + "/" + path;
    }
    m_path = path.toStdString();
    const QFileInfo module(path);
    const PluginFileCheck rules(module.absolutePath(), iid, kind, "the app's folder");
    PluginFileCheck::Result checked = rules.check(module.fileName());
    m_loader = std::move(checked.loader);
    m_refusal = std::move(checked.refusal);
    if (!m_loader) {
        return;
    }
    m_root = m_loader->instance();
    if (!m_root) {
        m_refusal = m_loader->errorString().toStdString();
    }
}

EngineModuleLoad::~EngineModuleLoad() = default;

// Leaves m_loader null; m_root stays usable, because destroying a QPluginLoader does not unload
// its library.
std::unique_ptr<QPluginLoader> EngineModuleLoad::takeLoader() {
    return std::move(m_loader);
}

} // namespace qtplatform
