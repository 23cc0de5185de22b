#include "gui/KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QWidget>

namespace morvel {

KeyPreview::KeyPreview(QWidget* window, Handler onKey)
    : QObject(window)
    , window_(window)
    , onKey_(std::move(onKey))
{
    // Keys go to the focused control, so the window listens at the application.
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || QApplication::activePopupWidget())
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_)
        return false;
    // A menu bar with the focus is in keyboard mode: its keys are its own, and Esc leaves it
    // there without reaching the window.
    if (qobject_cast<QMenuBar*>(widget))
        return false;
    return onKey_(watched, static_cast<QKeyEvent*>(event));
}

} // namespace morvel
