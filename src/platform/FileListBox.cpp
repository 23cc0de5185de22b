/*
 * Lists the non-directory entries of one directory, keeping each name as raw bytes beside its
 * displayed text, so a name that is not valid text still leads back to its file. The constructor,
 * setDirectory and refresh share one path: readFileNames scans the directory, then fill sorts the
 * names and rebuilds the items. The scan ends before fill clears anything, so a failed read leaves
 * the old items in place. The bytes travel with the item, and paths are built from them and never
 * from the text on screen.
 */
#include "FileListBox.h"

#include "Codepage.h"
#include "Collation.h"
#include "FileIo.h"

#include <QMouseEvent>

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace morvel {
namespace {

constexpr int kBytesRole = Qt::UserRole + 1;

// Names come back in the order readdir gives them; sorting is left to fill. A directory that
// cannot be opened throws.
std::vector<std::string> readFileNames(const std::string& dir)
{
    // The deleter closes the directory on every way out, also when an allocation throws in the
    // loop.
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), &::closedir);
    if (!d)
        throwErrno(errno);
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d.get())) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        // stat follows links and lstat does not. A link whose target is missing fails stat but
        // passes lstat, so it is listed; a name deleted since readdir returned it fails both and
        // is skipped.
        struct stat st;
        const std::string path = joinPath(dir, name);
        // Folders are never listed; a link to one counts as a folder.
        if (::stat(path.c_str(), &st) == 0 ? S_ISDIR(st.st_mode) : ::lstat(path.c_str(), &st) != 0)
            continue;
        names.push_back(name);
    }
    return names;
}

} // namespace

std::string itemBytes(const QListWidgetItem* item)
{
    if (!item)
        return {};
    const QByteArray bytes = item->data(kBytesRole).toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void setItemBytes(QListWidgetItem* item, const std::string& bytes)
{
    item->setText(displayName(bytes));
    item->setData(kBytesRole, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QListWidgetItem* makeNameItem(const std::string& bytes)
{
    // The item has no owner yet: the caller must add it to a list or delete it.
    auto* item = new QListWidgetItem;
    setItemBytes(item, bytes);
    return item;
}

TFileListBox::TFileListBox(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A drag can start here; no control accepts a drop.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::IgnoreAction);
    setUniformItemSizes(true);
    try {
        // Set before the read, so when only the read fails a later refresh tries this same
        // directory again.
        directory_ = currentDir();
        fill(readFileNames(directory_));
    } catch (const Error&) {
        // an unreadable starting directory shows an empty list
    }
}

void TFileListBox::setDirectory(const std::string& path)
{
    if (path.empty())
        return;
    changeDir(path);
    // Asking the system for the result turns a relative path into the full one, the form that is
    // compared and stored.
    const std::string now = currentDir();
    if (sameNameIgnoringCase(now, directory_))
        return;
    directory_ = now;
    fill(readFileNames(directory_));
}

void TFileListBox::refresh()
{
    changeDir(directory_);
    fill(readFileNames(directory_));
}

void TFileListBox::fill(const std::vector<std::string>& names)
{
    // The display text is made once per name and serves as the sort key, not converted again in
    // each comparison.
    std::vector<std::pair<QString, std::string>> sorted;
    sorted.reserve(names.size());
    for (const std::string& n : names)
        sorted.emplace_back(displayName(n), n);
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return collatesBefore(a.first, b.first); });
    // Holds back repainting while the list is emptied and refilled.
    setUpdatesEnabled(false);
    clear();
    for (const auto& entry : sorted)
        addItem(makeNameItem(entry.second));
    setUpdatesEnabled(true);
}

std::vector<std::string> TFileListBox::itemNames() const
{
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i)
        names.push_back(itemBytes(item(i)));
    return names;
}

std::string TFileListBox::nameAt(int row) const
{
    // QListWidget::item gives null for a row out of range, and itemBytes turns that into an empty
    // string.
    return itemBytes(item(row));
}

std::string TFileListBox::currentFilePath() const
{
    const QListWidgetItem* cur = currentItem();
    // With extended selection, Ctrl+click can deselect the very item that keeps the caret.
    if (!cur || !cur->isSelected())
        return {};
    return joinPath(directory_, itemBytes(cur));
}

QItemSelectionModel::SelectionFlags TFileListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // A press on an item that is already selected only prepares a drag: the selection
    // stays, unless Shift is held without Ctrl.
    if (event && index.isValid() && selectionModel()->isSelected(index) &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        // The cast relies on the event type tested just above. Shift alone goes on to the base
        // class and selects a range; Ctrl+Shift or no modifier returns NoUpdate.
        const auto mods = static_cast<const QMouseEvent*>(event)->modifiers();
        const bool shiftOnly = (mods & Qt::ShiftModifier) && !(mods & Qt::ControlModifier);
        if (!shiftOnly)
            return QItemSelectionModel::NoUpdate;
    }
    return QListWidget::selectionCommand(index, event);
}

} // namespace morvel
