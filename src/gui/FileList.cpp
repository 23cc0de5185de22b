#include "gui/FileList.h"

#include "core/fs/DirectoryListing.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/fs/TempFile.h"
#include "core/text/Collation.h"
#include "core/text/Error.h"
#include "core/text/Names.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <set>
#include <utility>

namespace morvel {
namespace {

// Names need not be valid text: each item keeps its name's bytes beside the text it shows.
constexpr int kBytesRole = Qt::UserRole + 1;

std::string itemBytes(const QListWidgetItem* item)
{
    if (!item)
        return {};
    const QByteArray bytes = item->data(kBytesRole).toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QListWidgetItem* makeNameItem(const std::string& bytes)
{
    auto* item = new QListWidgetItem(displayName(bytes));
    item->setData(kBytesRole, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return item;
}

} // namespace

FileList::FileList(QWidget* parent)
    : QListWidget(parent)
{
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
    const std::string current = itemBytes(currentItem());
    std::set<std::string> selected;
    for (const QListWidgetItem* item : selectedItems())
        selected.insert(itemBytes(item));
    const int scrolled = verticalScrollBar()->value();

    fill(names);
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* it = item(i);
        const std::string name = itemBytes(it);
        if (name == current)
            setCurrentItem(it, QItemSelectionModel::NoUpdate);
        if (selected.count(name))
            it->setSelected(true);
    }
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

void FileList::fill(const std::vector<std::string>& names)
{
    std::vector<std::pair<QString, std::string>> sorted;
    sorted.reserve(names.size());
    for (const std::string& n : names) {
        if (!isTemporaryName(n)) // a run's work in progress, or a killed run's leftover
            sorted.emplace_back(displayName(n), n);
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return collatesBefore(a.first, b.first); });
    setUpdatesEnabled(false);
    clear();
    for (const auto& entry : sorted)
        addItem(makeNameItem(entry.second));
    setUpdatesEnabled(true);
}

std::vector<std::string> FileList::itemNames() const
{
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i)
        names.push_back(itemBytes(item(i)));
    return names;
}

std::string FileList::nameAt(int row) const
{
    return itemBytes(item(row));
}

std::string FileList::currentFilePath() const
{
    const QListWidgetItem* cur = currentItem();
    if (!cur || !cur->isSelected())
        return {};
    return joinPath(directory_, itemBytes(cur));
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
    return QListWidget::selectionCommand(index, event);
}

} // namespace morvel
