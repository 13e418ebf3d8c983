#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <string>

class QPluginLoader;

namespace qtplatform {

// One engine module of the app (media, network, live media, web engine) found by its file name, checked by
// PluginFileCheck's rules and instanced: the engine it holds, or why there is none.
class EngineModuleLoad {
public:
    // A relative `file` is looked for in the app's module folder; `kind` names the module in refusals ("a
    // media module").
    EngineModuleLoad(const std::string& file, const QString& iid, const std::string& kind);
    ~EngineModuleLoad();

    // The module's engine as `Engine`, or nullptr with refusal() saying why (`notThatKind` when it is some
    // other plugin).
    template <class Engine> Engine* engine(const std::string& notThatKind) {
        auto* engine = qobject_cast<Engine*>(m_root);
        if (!engine && m_refusal.empty()) {
            m_refusal = notThatKind;
        }
        return engine;
    }

    // The module's file, made absolute.
    const std::string& path() const { return m_path; }
    const std::string& refusal() const { return m_refusal; }
    // For keeping: the module's code must outlive whatever its engine made, so it is never unloaded.
    std::unique_ptr<QPluginLoader> takeLoader();

private:
    std::unique_ptr<QPluginLoader> m_loader;
    QObject* m_root = nullptr;
    std::string m_path;
    std::string m_refusal;
};

} // namespace qtplatform
