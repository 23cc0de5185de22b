// CapsLockWarning: while a password box has the focus and Caps Lock is on, a label beside it says so, and the
// box's accessible description says it too, so a screen reader tells it. Where the platform does not tell the
// state, the letters typed into the box tell it.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;

namespace morvel {

class CapsLockWarning final : public QObject {
public:
    // The label ("CapsLockLabel") goes beside `box`, in its parent, at the box's right.
    explicit CapsLockWarning(QLineEdit* box);

    static QString text();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void place();
    void inferFrom(const QKeyEvent& key);

    QLineEdit* box_;
    QLabel* label_;
    QString description_; // the box's own accessible description
    // Where the platform does not tell: what the last letter typed showed.
    std::optional<bool> inferred_;
    // Caps Lock may change without a key reaching the box (another keyboard, a key the desktop takes).
    QTimer poll_;
};

} // namespace morvel
