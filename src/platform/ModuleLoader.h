#pragma once

#include "platform/stage/AppBody.h"

#include <memory>
#include <string>

namespace platform {

// Loads the app modules installed with the app (the album app) and hands over the app body each provides, to
// be mounted on the running stage with stage::Clip::mount().
//
// Contract:
// - load() is called on the event thread and returns at once (a module is a local library, not a download).
// - An address names a module installed with the app, in the app's own module folder: letters, digits, '_'
//   and '-' only. It is never a path or a URL, and nothing is ever fetched: any other address is refused.
// - A module that is not installed, one that cannot be loaded, and a library that is not an app module each
//   write one line to the debug log (category "module") and give nullptr; none of them crashes the app.
// - Each address is loaded once per run: loading it again, after its body was mounted and left, gives the
//   same body, without loading the library again. A failed address is tried again on the next load().
// - A module, once loaded, stays loaded until the app ends, so its clips' code outlives every stage that
//   mounted its body.
class ModuleLoader {
public:
    virtual ~ModuleLoader() = default;
    virtual std::shared_ptr<const stage::AppBody> load(const std::string& address) = 0;
};

// Whether an address has the form of an installed module's name (see the contract above).
bool isModuleAddress(const std::string& address);

// The loader of a platform that has no modules: it gives nullptr for every address.
ModuleLoader& modulesUnavailable();

} // namespace platform
