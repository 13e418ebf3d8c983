#pragma once

#include <optional>
#include <string>
#include <vector>

namespace stage {

class DisplayObject;

// What a screen reader is told an object is. None: the reader does not see the object itself, only what it
// holds (a plain clip, art, a video's picture).
enum class ReaderRole {
    None,
    Button,
    Link,
    Entry,
    PasswordEntry,
    Text,
    Picture,
    List,
    Slider,
    ScrolledText,
    Progress
};

// Where a slider or a progress bar stands, for a reader's value interface, in the slider's reader unit.
struct ReaderRange {
    double value = 0;
    double minimum = 0;
    double maximum = 0;
    double step = 0;
    bool settable = false;
};

ReaderRole readerRole(const DisplayObject& object);
// What a reader calls the object: a button's label, a field's caption, a picture's caption or what it is,
// a text's text, a countdown's captions with the seconds left. Never the object's instance name, which is the
// layout's and means nothing to a fan.
std::string readerName(const DisplayObject& object);
// The value of a slider or a progress bar; none for other objects.
std::optional<ReaderRange> readerRange(const DisplayObject& object);
// The objects a reader sees directly under this one, in drawing order: every shown object with a role, with
// what an object without one holds in its place. An object with a role holds nothing the reader sees (a
// list's rows are its own; a slider's knob is the slider).
std::vector<DisplayObject*> readerChildren(const DisplayObject& object);
// The nearest ancestor a reader sees, or null for one directly under the stage.
DisplayObject* readerParent(const DisplayObject& object);

} // namespace stage
