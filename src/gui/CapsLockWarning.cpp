#include "gui/CapsLockWarning.h"

#include "gui/CapsLockState.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace morvel {

CapsLockWarning::CapsLockWarning(QLineEdit* box)
    : QObject(box)
    , box_(box)
    , label_(new QLabel(text(), box->parentWidget()))
    , description_(box->accessibleDescription())
{
    label_->setObjectName(QStringLiteral("CapsLockLabel"));
    label_->setAccessibleName(text());
    place();
    label_->hide();
    box->installEventFilter(this);
    poll_.setInterval(250);
    connect(&poll_, &QTimer::timeout, this, &CapsLockWarning::update);
}

void CapsLockWarning::place()
{
    // From the box's right to the next control on its line (or the parent's edge); a font that does not fit
    // shrinks a little, since the form's places are fixed.
    const QRect box = box_->geometry();
    int end = label_->parentWidget()->width() - 4;
    for (const QWidget* other : label_->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect g = other->geometry();
        if (other != label_ && other != box_ && !other->isHidden() && g.left() > box.right() &&
            g.top() < box.bottom() && g.bottom() > box.top())
            end = std::min(end, g.left() - 4);
    }
    const int left = box.right() + 6;
    QFont font = label_->font();
    while (label_->fontMetrics().horizontalAdvance(text()) > end - left && font.pixelSize() > 10) {
        font.setPixelSize(font.pixelSize() - 1);
        label_->setFont(font);
    }
    label_->setWordWrap(label_->fontMetrics().horizontalAdvance(text()) > end - left);
    const int height =
        label_->heightForWidth(end - left) > 0 ? label_->heightForWidth(end - left) : label_->sizeHint().height();
    label_->setGeometry(left, box.center().y() - height / 2, end - left, height);
}

QString CapsLockWarning::text()
{
    return QStringLiteral("Caps Lock jest włączony");
}

bool CapsLockWarning::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == box_) {
        switch (event->type()) {
        case QEvent::FocusIn:
            poll_.start();
            update();
            break;
        case QEvent::FocusOut:
        case QEvent::Hide:
            poll_.stop();
            update();
            break;
        case QEvent::KeyPress:
            inferFrom(*static_cast<QKeyEvent*>(event));
            update();
            break;
        case QEvent::KeyRelease:
            update();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CapsLockWarning::inferFrom(const QKeyEvent& key)
{
    // A letter that has both cases tells: capital without Shift, or small with it, means Caps Lock is on.
    const QString typed = key.text();
    if (typed.size() == 1 && typed[0].isUpper() != typed[0].isLower()) {
        inferred_ = typed[0].isUpper() != key.modifiers().testFlag(Qt::ShiftModifier);
    } else if (key.key() == Qt::Key_CapsLock && inferred_) {
        inferred_ = !*inferred_;
    }
}

void CapsLockWarning::update()
{
    // The platform's word when it gives one (X11); else what the letters typed into the box tell (Wayland, where
    // Qt 6.4 does not say).
    const std::optional<bool> on = capsLockState().isOn();
    const bool warn = box_->hasFocus() && (on ? *on : inferred_.value_or(false));
    if (warn == !label_->isHidden())
        return;
    label_->setVisible(warn);
    // The box's description carries the warning while it lasts: a screen reader reads it with the box.
    box_->setAccessibleDescription(warn ? description_ + QStringLiteral(". ") + text() : description_);
}

} // namespace morvel
