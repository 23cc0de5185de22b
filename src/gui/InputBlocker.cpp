#include "gui/InputBlocker.h"

#include <QApplication>
#include <QEvent>

namespace morvel {

InputBlocker::InputBlocker(QWidget* allowed)
    : allowed_(allowed)
{
    qApp->installEventFilter(this);
}

InputBlocker::~InputBlocker()
{
    qApp->removeEventFilter(this);
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Close:
    case QEvent::Drop:
        break;
    default:
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // Events for a native window come back to its widget; that one is judged.
    if (!widget || (allowed_ && (widget == allowed_ || allowed_->isAncestorOf(widget))))
        return false;
    if (event->type() == QEvent::Close)
        event->ignore();
    return true;
}

} // namespace morvel
