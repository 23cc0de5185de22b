// FileDrop: lets a view take files dropped from a file manager. Only drags of local files are accepted; their
// paths go to a callback once the drop is done. Other drags (remote URLs, the window's own lists) are refused.
#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QAbstractScrollArea;

namespace morvel {

class FileDrop : public QObject {
    Q_OBJECT
public:
    using Receiver = std::function<void(const std::vector<std::string>& paths)>;
    // Takes drops on `view`'s viewport; `receiver` gets the dropped files' paths.
    FileDrop(QAbstractScrollArea* view, Receiver receiver);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Receiver receiver_;
};

} // namespace morvel
