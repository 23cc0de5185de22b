// InputBlocker: while a run works, the user's input reaches no window but the one allowed:
// no click, key, shortcut or menu.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace morvel {

class InputBlocker final : public QObject {
public:
    // Installed on the application for the blocker's lifetime.
    explicit InputBlocker(QWidget* allowed = nullptr);
    ~InputBlocker() override;

    // The window (with its children) that still takes input; none when null.
    void allow(QWidget* window) { allowed_ = window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isAllowed(const QWidget* widget) const;

    QPointer<QWidget> allowed_;
};

} // namespace morvel
