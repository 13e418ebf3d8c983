/*
 * Passes a drawer's opening and closing on to its stage's modal layers; with no stage, both calls
 * do nothing.
 */
#include "platform/stage/ModalDrawer.h"

#include "platform/stage/Clip.h"
#include "platform/stage/Stage.h"

namespace stage {

void ModalDrawer::opened(std::function<void()> close) {
    if (Stage* stage = m_drawer.stage()) {
        stage->openModal(m_drawer, std::move(close));
    }
}

void ModalDrawer::closed() {
    if (Stage* stage = m_drawer.stage()) {
        stage->closeModal(m_drawer);
    }
}

} // namespace stage
