/*
 * Feeds pointer input into a stage as a user's hand would, for tests. A tap presses and releases
 * at an object's centre if the object can be reached there; a drag moves in even steps while the
 * virtual clock runs.
 */
#include "platform/fake/FakePlatform.h"

namespace fake {

bool tap(stage::Stage& stage, const stage::DisplayObject& object) {
    if (!object.isShown()) {
        return false;
    }
    stage::Point centre = object.globalBounds().centre();
    stage::DisplayObject* hit = stage.hitTest(centre);
    bool reaches = false;
    // The hit may be a descendant of the object, so its parents are searched too. If something
    // else covers the centre, no input is sent.
    for (const stage::DisplayObject* o = hit; o; o = o->parent()) {
        if (o == &object) {
            reaches = true;
            break;
        }
    }
    if (!reaches) {
        return false;
    }
    stage.pointerDown(centre);
    stage.pointerUp(centre);
    return true;
}

bool tap(stage::Stage& stage, std::string_view path) {
    stage::DisplayObject* object = stage.findByPath(path);
    return object && tap(stage, *object);
}

void drag(VirtualClock& clock, stage::Stage& stage, stage::Point from, stage::Point to, int steps,
          int stepMs) {
    stage.pointerDown(from);
    const int count = steps < 1 ? 1 : steps;
    for (int i = 1; i <= count; ++i) {
        clock.advance(stepMs);
        // Four steps from x = 0 to 100 move to 25, 50, 75 and 100, so the pointer reaches the end
        // before it is released.
        const double f = static_cast<double>(i) / count;
        stage.pointerMove({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    stage.pointerUp(to);
}

} // namespace fake
