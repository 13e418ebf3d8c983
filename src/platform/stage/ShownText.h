#pragma once

#include <string>

namespace stage {

class DisplayObject;

// What the fan reads on an object: its text or label, or those of the shown controls it holds, in drawing
// order, joined by ", ". A field reads as empty: what is typed is the fan's, not a description.
std::string shownText(const DisplayObject& object);

} // namespace stage
