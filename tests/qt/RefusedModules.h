#pragma once

// The module files the platform tests build to be refused: one that is not there, a Qt plugin of another
// kind, and a shared library that is no plugin at all. Each comes with the words its refusal must give.

#include <string>
#include <vector>

namespace qttest {

struct RefusedModule {
    std::string file;
    std::string why;
};

// `kind` is how the refusal names the module the loader wanted ("media module", "live media module").
inline std::vector<RefusedModule> refusedModules(const std::string& folder, const std::string& kind) {
    return {
        {folder + "/absent.so", "not installed"},
        {folder + "/other-plugin.so", "its plugin is a"},
        {folder + "/not-a-module.so", "it is not a " + kind},
    };
}

} // namespace qttest
