#pragma once

// The peak of this process's resident memory from a starting point on, from the kernel's own count.

#include <cstddef>
#include <fstream>
#include <string>

namespace qttest {

class ResidentPeak {
public:
    // Resets the kernel's high-water mark, so that what came before does not count.
    ResidentPeak() {
        std::ofstream("/proc/self/clear_refs") << "5";
        m_startBytes = field("VmRSS:");
    }

    // How far the peak rose above the resident size at the start.
    std::size_t riseBytes() const {
        const std::size_t peak = field("VmHWM:");
        return peak > m_startBytes ? peak - m_startBytes : 0;
    }

private:
    static std::size_t field(const std::string& name) {
        std::ifstream status("/proc/self/status");
        std::string key;
        std::size_t kib = 0;
        std::string unit;
        while (status >> key) {
            if (key == name) {
                status >> kib >> unit;
                return kib * 1024;
            }
            std::getline(status, key);
        }
        return 0;
    }

    std::size_t m_startBytes = 0;
};

} // namespace qttest
