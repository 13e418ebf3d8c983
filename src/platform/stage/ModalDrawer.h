#pragma once

#include <functional>

namespace stage {

class Clip;

// What makes a drawer (or a picker) modal, a component of the drawer clip: while it is open the stage dims
// everything behind it, and a tap outside it or Escape closes it the way its own close control does. Opened
// from the drawer's open frame, closed from every frame where the drawer is not open; a drawer that leaves
// the stage holds the screen no longer.
class ModalDrawer {
public:
    explicit ModalDrawer(Clip& drawer) : m_drawer(drawer) {}
    ModalDrawer(const ModalDrawer&) = delete;
    ModalDrawer& operator=(const ModalDrawer&) = delete;

    void opened(std::function<void()> close);
    void closed();

private:
    Clip& m_drawer;
};

} // namespace stage
