#pragma once

#include "platform/stage/DisplayObject.h"

#include <string>

namespace stage {

// A named text a clip keeps as a variable (an id, a position, the name of the advert shown): read and written
// by the clip like a text and listed on automation paths, but never drawn and never the target of a tap.
class ValueField : public DisplayObject {
public:
    static constexpr ControlKind kKind = ControlKind::Value;

    ValueField();
    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }
    Rect localBounds() const override { return {}; }

private:
    std::string m_text;
};

} // namespace stage
