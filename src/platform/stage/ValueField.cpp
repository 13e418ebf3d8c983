#include "platform/stage/ValueField.h"

namespace stage {

// Builds a value control that opts out of pointer hits.
ValueField::ValueField() : DisplayObject(kKind) {
    setPointerTarget(false);
}

} // namespace stage
