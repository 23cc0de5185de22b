#include "gui/FileList.h"

#include "core/cipher/Transform.h"
#include "core/fs/DirectoryListing.h"
#include "core/fs/FileSystem.h"
#include "core/fs/IoError.h"
#include "core/fs/Paths.h"
#include "core/text/Collation.h"
#include "core/text/Names.h"

#include <QMouseEvent>

#include <algorithm>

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
    try {
        directory_ = currentDir();
        fill(listFiles(directory_));
    } catch (const Error&) {
        // an unreadable starting directory shows an empty list
    }
}

void FileList::setDirectory(const std::string& path)
{
    if (path.empty())
        return;
    changeDir(path);
    const std::string now = currentDir();
    if (now == directory_)
        return;
    directory_ = now;
    fill(listFiles(directory_));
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
