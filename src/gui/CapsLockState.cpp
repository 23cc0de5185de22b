#include "gui/CapsLockState.h"
#include "gui/CapsLockSeam.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <memory>

#include <dlfcn.h>

// Xlib's header defines macros (Bool, Status, None) that would collide with Qt's names: last, and only here.
#include <X11/XKBlib.h>

namespace morvel {
namespace {

class NoCapsLockState final : public CapsLockState {
public:
    std::optional<bool> isOn() override { return std::nullopt; }
};

// XKB's locked modifiers of the core keyboard. libX11 is opened at run time and only on X11, so the program
// needs no X library on Wayland or offscreen.
class XkbCapsLockState final : public CapsLockState {
public:
    XkbCapsLockState()
    {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->display())
            return;
        library_ = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!library_)
            return;
        getState_ = reinterpret_cast<GetState>(::dlsym(library_, "XkbGetState"));
        display_ = x11->display();
    }
    ~XkbCapsLockState() override
    {
        if (library_)
            ::dlclose(library_);
    }
    XkbCapsLockState(const XkbCapsLockState&) = delete;
    XkbCapsLockState& operator=(const XkbCapsLockState&) = delete;

    bool works() const { return getState_ != nullptr; }

    std::optional<bool> isOn() override
    {
        XkbStateRec state{};
        if (getState_(display_, XkbUseCoreKbd, &state) != Success)
            return std::nullopt;
        return (state.locked_mods & LockMask) != 0;
    }

private:
    using GetState = int (*)(Display*, unsigned int, XkbStatePtr);
    void* library_ = nullptr;
    GetState getState_ = nullptr;
    Display* display_ = nullptr;
};

CapsLockState& platformState()
{
    static const std::unique_ptr<CapsLockState> state = []() -> std::unique_ptr<CapsLockState> {
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            auto xkb = std::make_unique<XkbCapsLockState>();
            if (xkb->works())
                return xkb;
        }
        return std::make_unique<NoCapsLockState>();
    }();
    return *state;
}

CapsLockState* standIn = nullptr;

} // namespace

CapsLockState& capsLockState()
{
    return standIn ? *standIn : platformState();
}

namespace seams {

CapsLockState* setCapsLockState(CapsLockState* state)
{
    CapsLockState* const previous = standIn;
    standIn = state;
    return previous;
}

} // namespace seams
} // namespace morvel
