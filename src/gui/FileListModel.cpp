#include "gui/FileListModel.h"

#include "core/text/Collation.h"
#include "core/text/Names.h"

#include <algorithm>

namespace morvel {

FileListModel::FileListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : size();
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= size())
        return {};
    // Decoded only for the rows on screen; names need not be valid text.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return displayName(nameAt(index.row()));
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A drag can start from the list.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

void FileListModel::setNames(NameList names)
{
    // The keys are made while the names are held once; the sorted copy only once the keys are gone.
    const std::vector<std::uint32_t> order =
        collationOrder(names.size(), [&](std::size_t i) { return displayName(names[i]); });
    NameList sorted = names.permuted(order);
    names.clear();
    beginResetModel();
    names_ = std::move(sorted);
    endResetModel();
}

void FileListModel::setNames(const std::vector<std::string>& names)
{
    NameList packed;
    for (const std::string& name : names)
        packed.push_back(name);
    setNames(std::move(packed));
}

void FileListModel::clear()
{
    beginResetModel();
    names_.clear();
    endResetModel();
}

std::string_view FileListModel::nameAt(int row) const
{
    if (row < 0 || row >= size())
        return {};
    return names_[static_cast<std::size_t>(row)];
}

int FileListModel::rowOf(std::string_view name) const
{
    // The list is sorted by collation: a binary search finds the place, names that collate equal sit together.
    const QString shown = displayName(name);
    int lo = 0;
    int hi = size();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (collatesBefore(displayName(nameAt(mid)), shown))
            lo = mid + 1;
        else
            hi = mid;
    }
    for (int row = lo; row < size(); ++row) {
        if (nameAt(row) == name)
            return row;
        if (collatesBefore(shown, displayName(nameAt(row))))
            break;
    }
    return -1;
}

} // namespace morvel
