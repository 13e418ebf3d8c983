/*
 * Runs FcInit on a thread of its own, which wait() or the destructor joins once.
 */
#include "qt/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace qtplatform {

FontConfigWarmUp::FontConfigWarmUp() : m_thread([] { FcInit(); }) {}

FontConfigWarmUp::~FontConfigWarmUp() {
    wait();
}

void FontConfigWarmUp::wait() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

} // namespace qtplatform
