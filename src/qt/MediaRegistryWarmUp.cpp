#include "qt/MediaRegistryWarmUp.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <dlfcn.h>
#include <sys/resource.h>

namespace qtplatform {

bool MediaRegistryWarmUp::runHere() {
    // Behind whatever the fan is doing.
    ::setpriority(PRIO_PROCESS, 0, 10);
    // Through dlopen, as the media module does, so that the app links no GStreamer.
    void* library = ::dlopen("libgstreamer-1.0.so.0", RTLD_NOW);
    if (!library) {
        return false;
    }
    using InitCheck = int (*)(int*, char***, void**);
    const auto initCheck = reinterpret_cast<InitCheck>(::dlsym(library, "gst_init_check"));
    return initCheck && initCheck(nullptr, nullptr, nullptr) != 0;
}

void MediaRegistryWarmUp::startBeside(const QString& program) {
    QProcess helper;
    helper.setProgram(program);
    helper.setArguments({QString::fromLatin1(kArgument)});
    helper.setStandardInputFile(QProcess::nullDevice());
    helper.setStandardOutputFile(QProcess::nullDevice());
    helper.setStandardErrorFile(QProcess::nullDevice());
    helper.startDetached();
}

} // namespace qtplatform
