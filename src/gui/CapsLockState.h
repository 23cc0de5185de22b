// CapsLockState: whether Caps Lock is on, as the platform tells it. One small interface, so that tests put a
// stand-in in its place (gui/CapsLockSeam.h).
#pragma once

#include <optional>

namespace morvel {

class CapsLockState {
public:
    virtual ~CapsLockState() = default;
    // Nothing when the platform does not tell.
    virtual std::optional<bool> isOn() = 0;
};

// The one in use: on X11 the XKB state of the core keyboard (libX11 is loaded only there); elsewhere one that
// never tells.
CapsLockState& capsLockState();

} // namespace morvel
