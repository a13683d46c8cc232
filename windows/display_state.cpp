// The display's one state record.
#include "windows/display_state.h"

namespace {
DisplayState display_state;
}

DisplayState& the_display() {
    return display_state;
}
