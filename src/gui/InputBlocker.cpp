#include "gui/InputBlocker.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QShortcut>

namespace morvel {
namespace {

// The widgets a shortcut event belongs to: a QShortcut's widget, or every widget that
// shows the action (the window it was added to, a menu, a menu bar).
QList<QWidget*> shortcutOwners(QObject* receiver)
{
    QList<QWidget*> owners;
    if (auto* widget = qobject_cast<QWidget*>(receiver)) {
        owners << widget;
    } else if (auto* shortcut = qobject_cast<QShortcut*>(receiver)) {
        if (auto* widget = qobject_cast<QWidget*>(shortcut->parent()))
            owners << widget;
    } else if (auto* action = qobject_cast<QAction*>(receiver)) {
        for (QObject* o : action->associatedObjects()) {
            if (auto* widget = qobject_cast<QWidget*>(o))
                owners << widget;
        }
    }
    return owners;
}

} // namespace

InputBlocker::InputBlocker(QWidget* allowed)
    : allowed_(allowed)
{
    qApp->installEventFilter(this);
}

InputBlocker::~InputBlocker()
{
    qApp->removeEventFilter(this);
}

bool InputBlocker::isAllowed(const QWidget* widget) const
{
    return allowed_ && (widget == allowed_ || allowed_->isAncestorOf(widget));
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Shortcut: {
        // A shortcut goes to its action, not to a widget: F1 would open the help window in
        // the middle of a run. It works only for the window that takes input.
        const QList<QWidget*> owners = shortcutOwners(watched);
        for (const QWidget* owner : owners) {
            if (isAllowed(owner))
                return false;
        }
        return true;
    }
    case QEvent::ShortcutOverride: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || isAllowed(widget))
            return false;
        // Claimed for the focused control, so no shortcut or menu key sees it; the key press
        // that follows is stopped below.
        event->accept();
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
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
    if (!widget || isAllowed(widget))
        return false;
    if (event->type() == QEvent::Close)
        event->ignore();
    return true;
}

} // namespace morvel
