// HandedFiles: files another start of the program hands to the window. A run in progress or an open dialog
// is never disturbed: they wait, and join the field once the window is free again.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace morvel {

class HandedFiles final : public QObject {
public:
    using Deliver = std::function<void(const std::vector<std::string>& paths)>;
    HandedFiles(QObject* parent, Deliver deliver);

    // Takes files (absolute paths); they go on as soon as nothing holds them and no dialog is open.
    void hand(std::vector<std::string> paths);

    // While a Hold lives (a run, from its click to its last message), handed files wait.
    class Hold {
    public:
        explicit Hold(HandedFiles& files);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        HandedFiles& files_;
    };

    bool waiting() const noexcept { return !waiting_.empty(); }

private:
    void deliverWhenFree();

    Deliver deliver_;
    int holds_ = 0;
    std::vector<std::string> waiting_;
    // Looks again while files wait: a dialog's end has no signal of its own.
    QTimer retry_;
};

// Brings `window` forward, out of the minimised state, and asks for the focus with the token the start that
// handed the files over was given by the desktop (xdg-activation on Wayland; empty when there is none).
void bringForward(QWidget& window, const QString& activationToken);

} // namespace morvel
