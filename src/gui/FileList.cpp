#include "gui/FileList.h"
#include "gui/FileListModel.h"

#include "core/fs/DirectoryListing.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/fs/TempFile.h"
#include "core/text/Error.h"
#include "core/text/Names.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace morvel {

FileList::FileList(QWidget* parent)
    : QListView(parent)
    , model_(new FileListModel(this))
{
    setModel(model_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A drag can start here; no control accepts a drop.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::IgnoreAction);
    setUniformItemSizes(true);
    watcher_ = new QFileSystemWatcher(this);
    // A burst of changes (a program writing many files) costs one reading.
    followSoon_ = new QTimer(this);
    followSoon_->setSingleShot(true);
    followSoon_->setInterval(150);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, followSoon_, qOverload<>(&QTimer::start));
    connect(followSoon_, &QTimer::timeout, this, &FileList::follow);
    try {
        directory_ = currentDir();
        fill(listFiles(directory_));
    } catch (const Error&) {
        // an unreadable starting directory shows an empty list
    }
    watchDirectory();
}

void FileList::watchDirectory()
{
    const QString dir = QFile::decodeName(QByteArray::fromStdString(directory_));
    const QStringList watched = watcher_->directories();
    if (watched.size() == 1 && watched.constFirst() == dir)
        return;
    if (!watched.isEmpty())
        watcher_->removePaths(watched);
    if (!directory_.empty())
        watcher_->addPath(dir);
}

FileList::Pause::Pause(FileList& list)
    : list_(list)
{
    ++list_.pauses_;
}

FileList::Pause::~Pause()
{
    if (--list_.pauses_ == 0 && std::exchange(list_.missed_, false))
        list_.followSoon_->start();
}

void FileList::follow()
{
    if (pauses_ > 0) {
        missed_ = true;
        return;
    }
    std::vector<std::string> names;
    try {
        changeDir(directory_); // as every refresh does: the listed directory is the current one
        names = listFiles(directory_);
    } catch (const Error&) {
        return; // gone or unreadable: the next command that needs it says so
    }
    const std::string current(model_->nameAt(currentIndex().row()));
    std::vector<std::string> selected;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        selected.emplace_back(model_->nameAt(index.row()));
    const int scrolled = verticalScrollBar()->value();

    fill(std::move(names));
    if (const int row = current.empty() ? -1 : model_->rowOf(current); row >= 0)
        selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::NoUpdate);
    QItemSelection selection;
    for (const std::string& name : selected) {
        if (const int row = model_->rowOf(name); row >= 0)
            selection.select(model_->index(row), model_->index(row));
    }
    if (!selection.isEmpty())
        selectionModel()->select(selection, QItemSelectionModel::Select);
    verticalScrollBar()->setValue(scrolled);
}

void FileList::setDirectory(const std::string& path)
{
    bool moved = false;
    if (!path.empty()) {
        changeDir(path);
        std::string now = currentDir();
        moved = now != directory_;
        directory_ = std::move(now);
    }
    refresh();
    if (moved)
        watchDirectory();
}

void FileList::refresh()
{
    changeDir(directory_);
    fill(listFiles(directory_));
}

void FileList::fill(std::vector<std::string> names)
{
    // A run's work in progress, or a killed run's leftover, is not listed.
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return isTemporaryName(n); }),
                names.end());
    model_->setNames(std::move(names));
}

void FileList::clear()
{
    model_->clear();
}

int FileList::count() const
{
    return model_->size();
}

int FileList::selectedCount() const
{
    return static_cast<int>(selectionModel()->selectedIndexes().size());
}

std::vector<std::string> FileList::itemNames() const
{
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i)
        names.emplace_back(model_->nameAt(i));
    return names;
}

std::string FileList::nameAt(int row) const
{
    return std::string(model_->nameAt(row));
}

std::string FileList::currentFilePath() const
{
    const QModelIndex cur = currentIndex();
    if (!cur.isValid() || !selectionModel()->isSelected(cur))
        return {};
    return joinPath(directory_, nameAt(cur.row()));
}

QItemSelectionModel::SelectionFlags FileList::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // A press on an item that is already selected only prepares a drag: the selection
    // stays, unless Shift is held without Ctrl.
    if (event && index.isValid() && selectionModel()->isSelected(index) &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        const auto mods = static_cast<const QMouseEvent*>(event)->modifiers();
        const bool shiftOnly = (mods & Qt::ShiftModifier) && !(mods & Qt::ControlModifier);
        if (!shiftOnly)
            return QItemSelectionModel::NoUpdate;
    }
    return QListView::selectionCommand(index, event);
}

} // namespace morvel
