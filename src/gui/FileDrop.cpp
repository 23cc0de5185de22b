#include "gui/FileDrop.h"

#include "gui/IncomingFiles.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>

namespace morvel {
namespace {

// The file stays where it is: a drop only names it. A source told "moved" might delete its file.
Qt::DropAction namingAction(Qt::DropActions possible)
{
    if (possible & Qt::CopyAction)
        return Qt::CopyAction;
    if (possible & Qt::LinkAction)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

} // namespace

FileDrop::FileDrop(QAbstractScrollArea* view, Receiver receiver)
    : QObject(view)
    , receiver_(std::move(receiver))
{
    // The viewport is what lies under the mouse; drags of the view's own items still start as before.
    view->viewport()->setAcceptDrops(true);
    view->viewport()->installEventFilter(this);
}

bool FileDrop::eventFilter(QObject* /*watched*/, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const Qt::DropAction action = namingAction(drop->possibleActions());
        const auto files = drop->mimeData() ? localFilesOf(*drop->mimeData()) : std::nullopt;
        if (!files || action == Qt::IgnoreAction) {
            drop->setDropAction(Qt::IgnoreAction);
            drop->ignore();
            return true;
        }
        drop->setDropAction(action);
        drop->accept();
        if (event->type() == QEvent::Drop)
            receiver_(*files);
        return true; // the view's own drop handling (moving rows) never runs
    }
    default:
        return false;
    }
}

} // namespace morvel
