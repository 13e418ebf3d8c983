#pragma once

#include <QString>

#include <memory>
#include <string>

class QPluginLoader;

namespace qtplatform {

// The rules a Qt plugin library of the app must pass before any of its code runs: a file of that name in
// the app's folder for it (a link is followed only while it stays in that folder), whose plugin metadata,
// read from the file without loading it, names the interface the app expects.
class PluginFileCheck {
public:
    struct Result {
        // Ready for instance() when the file passed; nullptr otherwise.
        std::unique_ptr<QPluginLoader> loader;
        // Why the file was refused, as "it is not installed in /opt/app"; empty when it passed.
        std::string refusal;
    };

    // `kind` names what a plugin must be, in refusals ("an app module"); `folderName` the folder ("the module
    // folder").
    PluginFileCheck(QString folder, QString iid, std::string kind, std::string folderName);

    Result check(const QString& fileName) const;
    const QString& folder() const { return m_folder; }

private:
    Result refused(std::string why) const;

    QString m_folder;
    QString m_iid;
    std::string m_kind;
    std::string m_folderName;
};

} // namespace qtplatform
