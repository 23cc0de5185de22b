// KeyPreview: a window sees each key pressed in any of its controls before the control does.
#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

namespace morvel {

class KeyPreview final : public QObject {
public:
    // `onKey` gets every key press meant for a widget of `window` while no popup menu is
    // open and the menu bar is not in keyboard mode; it returns true to keep the key from
    // the control.
    using Handler = std::function<bool(QObject* target, QKeyEvent* key)>;
    KeyPreview(QWidget* window, Handler onKey);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    Handler onKey_;
};

} // namespace morvel
