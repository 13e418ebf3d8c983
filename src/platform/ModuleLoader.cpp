/*
 * Checks module addresses character by character and supplies one shared loader that loads
 * nothing.
 */
#include "platform/ModuleLoader.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

class UnavailableModules : public ModuleLoader {
public:
    std::shared_ptr<const stage::AppBody> load(const std::string&) override { return nullptr; }
};

} // namespace

bool isModuleAddress(const std::string& address) {
    return !address.empty() && std::all_of(address.begin(), address.end(), [](char c) {
        // Passing a negative char to isalnum is undefined behaviour, so each byte is made unsigned
        // first.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

ModuleLoader& modulesUnavailable() {
    static UnavailableModules loader;
    return loader;
}

} // namespace platform
