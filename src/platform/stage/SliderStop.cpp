/*
 * Works a slider through the callbacks of its model and keeps no value of its own. Step and page
 * keys read the present value and move it, Home and End name an end, and all of them go through
 * setValue, which clamps.
 */
#include "platform/stage/SliderStop.h"

#include "platform/stage/Stage.h"

#include <algorithm>
#include <cmath>

namespace stage {

double SliderStop::value() const {
    return m_model.value ? m_model.value() : m_model.minimum;
}

void SliderStop::setValue(double value) {
    // Counts even when the clamp leaves the value where it was or the model has no setter.
    ++m_movesByTheFan;
    if (m_model.setValue) {
        m_model.setValue(std::clamp(value, m_model.minimum, maximum()));
    }
}

std::string SliderStop::spokenValue() const {
    if (m_model.spoken) {
        return m_model.spoken(value());
    }
    // Rounded to the nearest whole number, halves away from zero: 2.5 is spoken as 3.
    return std::to_string(static_cast<long long>(std::lround(value())));
}

bool SliderStop::keyPressed(int key) {
    constexpr double kStepsAPage = 10;
    switch (key) {
    case Stage::kLeftKey:
    case Stage::kDownKey:
        setValue(value() - m_model.step);
        return true;
    case Stage::kRightKey:
    case Stage::kUpKey:
        setValue(value() + m_model.step);
        return true;
    case Stage::kPageDownKey:
        setValue(value() - kStepsAPage * m_model.step);
        return true;
    case Stage::kPageUpKey:
        setValue(value() + kStepsAPage * m_model.step);
        return true;
    case Stage::kHomeKey:
        setValue(m_model.minimum);
        return true;
    case Stage::kEndKey:
        setValue(maximum());
        return true;
    default:
        return false;
    }
}

} // namespace stage
