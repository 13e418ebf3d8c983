#pragma once

#include "platform/stage/ClipRegistry.h"
#include "platform/stage/LayoutLibrary.h"

#include <set>
#include <string>
#include <vector>

namespace stage {

// Checks the contract between layouts and clip classes: every registered class has a layout that places each
// control it asks for, of the right kind, on every frame it asks on, and gives every label its code names;
// every clip a layout places names a class that exists. Each problem names clip, frame (or line) and name.
// Parses every layout not parsed yet.
std::vector<std::string> checkLayouts(const LayoutLibrary& layouts, const ClipRegistry& registry);

// The classes a root clip can show from its first frame: the root, what it places on frame 1, and
// everything those place on any of their frames, followed down.
std::set<std::string> classesOnFirstFrame(const LayoutLibrary& layouts, const std::string& rootClass);

// The same check for `classes` only (their contracts and their placements), with the problems of every file
// parsed so far; classes without a layout or a registration are checked for what they have.
std::vector<std::string> checkLayoutsOf(const LayoutLibrary& layouts, const ClipRegistry& registry,
                                        const std::set<std::string>& classes);

} // namespace stage
