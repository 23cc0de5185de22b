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
        fill(listFileNamesCleaned(directory_));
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
    NameList names;
    try {
        changeDir(directory_); // as every refresh does: the listed directory is the current one
        names = listFileNamesCleaned(directory_);
    } catch (const Error&) {
        return; // gone or unreadable: the next command that needs it says so
    }
    const std::string current(model_->nameAt(currentIndex().row()));
    const QItemSelection selection = selectionModel()->selection();
    std::size_t selectedRows = 0;
    std::size_t selectedBytes = 0;
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            selectedBytes += model_->nameAt(row).size();
        selectedRows += static_cast<std::size_t>(range.height());
    }
    NameList selected;
    selected.reserve(selectedRows, selectedBytes);
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            selected.push_back(model_->nameAt(row));
    }
    const int scrolled = verticalScrollBar()->value();

    // The old names go before the new ones are sorted: a million names are not held twice beside their keys.
    model_->clear();
    fill(std::move(names));
    if (const int row = current.empty() ? -1 : model_->rowOf(current); row >= 0)
        selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::NoUpdate);
    if (const QItemSelection rows = rowsNamed(selected); !rows.isEmpty())
        selectionModel()->select(rows, QItemSelectionModel::Select);
    verticalScrollBar()->setValue(scrolled);
}

QItemSelection FileList::rowsNamed(const NameList& names) const
{
    // One walk over the list, each name looked up by its bytes in a sorted index of the sought ones: with
    // every one of a million names selected, a collated search per name took seconds.
    QItemSelection found;
    if (names.empty())
        return found;
    std::vector<std::uint32_t> sought(names.size());
    for (std::size_t i = 0; i < sought.size(); ++i)
        sought[i] = static_cast<std::uint32_t>(i);
    const auto byBytes = [&names](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; };
    std::sort(sought.begin(), sought.end(), byBytes);
    const auto isSought = [&](std::string_view name) {
        const auto place = std::lower_bound(sought.begin(), sought.end(), name,
                                            [&names](std::uint32_t i, std::string_view n) { return names[i] < n; });
        return place != sought.end() && names[*place] == name;
    };
    int first = -1;
    for (int row = 0; row <= count(); ++row) {
        const bool named = row < count() && isSought(model_->nameAt(row));
        if (named && first < 0)
            first = row;
        if (!named && first >= 0) {
            found.select(model_->index(first), model_->index(row - 1));
            first = -1;
        }
    }
    return found;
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
    fill(listFileNamesCleaned(directory_));
}

void FileList::fill(NameList names)
{
    // A run's work in progress, or a killed run's leftover, is not listed.
    names.eraseIf(isTemporaryName);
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
    // Counted by ranges: with a million names selected, a list of their indexes costs 24 MB.
    int count = 0;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        count += range.height();
    return count;
}

std::vector<std::string> FileList::itemNames() const
{
    return model_->names().toStrings();
}

const NameList& FileList::names() const noexcept
{
    return model_->names();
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
