/*
 * Serves module bodies from a table of installed entries. load() checks the form of the address,
 * then the entry, then its broken reason, and logs each refusal before returning null. A body is
 * made on demand and kept in the entry for later loads.
 */
#include "platform/fake/FakeModuleLoader.h"

namespace fake {

std::shared_ptr<const stage::AppBody> FakeModuleLoader::load(const std::string& address) {
    // Recorded before any check, so refused addresses count as requested too.
    m_requested.push_back(address);
    if (!platform::isModuleAddress(address)) {
        m_log.write("module",
                    "module address '" + address + "' refused: it does not name an installed module");
        return nullptr;
    }
    auto it = m_modules.find(address);
    if (it == m_modules.end()) {
        m_log.write("module", "module " + address + " not loaded (it is not installed)");
        return nullptr;
    }
    Module& module = it->second;
    if (!module.brokenBecause.empty()) {
        m_log.write("module", "module " + address + " not loaded (" + module.brokenBecause + ")");
        return nullptr;
    }
    if (!module.body) {
        // A null body is not remembered as a result: the next load calls the maker and counts
        // again.
        module.body = module.makeBody ? module.makeBody() : nullptr;
        ++module.built;
        if (!module.body) {
            m_log.write("module", "module " + address + " not loaded (it provides no app body)");
        }
    }
    return module.body;
}

void FakeModuleLoader::install(const std::string& address, BodyMaker makeBody) {
    // Installing over an address replaces the whole entry, so the kept body and its build count
    // start afresh.
    m_modules[address] = Module{std::move(makeBody), {}, nullptr, 0};
}

void FakeModuleLoader::installBroken(const std::string& address, const std::string& why) {
    // load() knows a broken module by its non-empty reason, so an empty one is replaced by a
    // default text.
    m_modules[address] = Module{{}, why.empty() ? "it cannot be loaded" : why, nullptr, 0};
}

int FakeModuleLoader::timesBuilt(const std::string& address) const {
    auto it = m_modules.find(address);
    return it == m_modules.end() ? 0 : it->second.built;
}

} // namespace fake
