// Test seam of the Caps Lock warning: puts a stand-in in place of the platform's state. Included only by tests.
#pragma once

#include "gui/CapsLockState.h"

namespace morvel::seams {

// `state` answers from now on (null: the platform's again); it must outlive its use. Returns the previous one.
CapsLockState* setCapsLockState(CapsLockState* state);

} // namespace morvel::seams
