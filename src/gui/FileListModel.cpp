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

void FileListModel::setNames(std::vector<std::string> names)
{
    // Packed first and the vector freed, so that the names are held once while their keys are made.
    std::size_t total = 0;
    for (const std::string& name : names)
        total += name.size();
    std::string packed;
    packed.reserve(total);
    std::vector<std::uint32_t> packedStarts;
    packedStarts.reserve(names.size() + 1);
    for (const std::string& name : names) {
        packedStarts.push_back(static_cast<std::uint32_t>(packed.size()));
        packed += name;
    }
    packedStarts.push_back(static_cast<std::uint32_t>(packed.size()));
    std::vector<std::string>().swap(names);
    const auto packedName = [&](std::size_t i) {
        return std::string_view(packed).substr(packedStarts[i], packedStarts[i + 1] - packedStarts[i]);
    };

    const std::size_t count = packedStarts.size() - 1;
    const std::vector<std::uint32_t> order =
        collationOrder(count, [&](std::size_t i) { return displayName(packedName(i)); });
    std::string bytes;
    bytes.reserve(total);
    std::vector<std::uint32_t> starts;
    starts.reserve(count + 1);
    for (std::uint32_t i : order) {
        starts.push_back(static_cast<std::uint32_t>(bytes.size()));
        bytes += packedName(i);
    }
    starts.push_back(static_cast<std::uint32_t>(bytes.size()));
    beginResetModel();
    bytes_ = std::move(bytes);
    starts_ = std::move(starts);
    endResetModel();
}

void FileListModel::clear()
{
    beginResetModel();
    std::string().swap(bytes_);
    std::vector<std::uint32_t>().swap(starts_);
    endResetModel();
}

std::string_view FileListModel::nameAt(int row) const
{
    if (row < 0 || row >= size())
        return {};
    const auto r = static_cast<std::size_t>(row);
    return std::string_view(bytes_).substr(starts_[r], starts_[r + 1] - starts_[r]);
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
