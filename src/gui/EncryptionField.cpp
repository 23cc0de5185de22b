#include "gui/EncryptionField.h"

#include "core/fs/Paths.h"
#include "core/text/Collation.h"
#include "core/text/Names.h"

#include <QElapsedTimer>

#include <algorithm>
#include <stdexcept>

namespace morvel {

namespace {

// Every entry's file in list order with its counterpart, as EncryptionField::plan says.
std::vector<RunItem> planEntries(const NameList& paths, const std::vector<std::uint32_t>& rows, Direction direction)
{
    std::vector<RunItem> items;
    items.reserve(rows.size());
    for (const std::uint32_t row : rows) {
        std::string path(paths[row]);
        const std::string text = upperAscii(path);
        Counterpart counterpart = counterpartOf(direction, path, baseName(text));
        items.push_back({std::move(path), std::move(counterpart.path), std::move(counterpart.refusal)});
    }
    return items;
}

} // namespace

EncryptionField::EncryptionField(QObject* parent)
    : QAbstractListModel(parent)
{
}

int EncryptionField::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : size();
}

QVariant EncryptionField::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= size())
        return {};
    if (role == Qt::DisplayRole)
        return displayName(textAt(index.row()));
    return {};
}

Qt::ItemFlags EncryptionField::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A drag can start from the field.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

FieldEntry EncryptionField::at(int row) const
{
    const std::string_view path = pathAt(row);
    return {std::string(path), upperAscii(std::string(path))};
}

std::string_view EncryptionField::pathAt(int row) const
{
    if (row < 0 || row >= size())
        throw std::out_of_range("no such entry in the field");
    return pathOfRow(static_cast<std::size_t>(row));
}

std::string EncryptionField::textAt(int row) const
{
    return upperAscii(std::string(pathAt(row)));
}

EncryptionField::Added EncryptionField::add(const std::string& path)
{
    // Names are matched exactly: two names that differ in case are two files.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (pathOfRow(i) == path)
            return {static_cast<int>(i), false};
    }
    // Names usually arrive in order (Add all), so the place is most often the end.
    const QString shown = displayName(upperAscii(path));
    const auto place = std::upper_bound(rows_.begin(), rows_.end(), shown, [&](const QString& s, std::uint32_t i) {
        return collatesBefore(s, displayName(upperAscii(std::string(paths_[i]))));
    });
    const int row = static_cast<int>(place - rows_.begin());
    // Whatever can fail comes before the view is told of the new row.
    paths_.push_back(path);
    if (rows_.size() == rows_.capacity())
        rows_.reserve(2 * rows_.size() + 16);
    beginInsertRows({}, row, row);
    rows_.insert(rows_.begin() + row, static_cast<std::uint32_t>(paths_.size() - 1));
    endInsertRows();
    return {row, true};
}

void EncryptionField::remove(int row)
{
    if (row < 0 || row >= size())
        return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    // Withdrawn paths stay in paths_ until they are most of it.
    if (paths_.size() > 1024 && rows_.size() < paths_.size() / 2)
        compact();
}

void EncryptionField::compact()
{
    NameList kept = paths_.permuted(rows_);
    paths_ = std::move(kept);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i] = static_cast<std::uint32_t>(i);
}

void EncryptionField::keepOnly(const std::vector<std::size_t>& rows)
{
    beginResetModel();
    std::vector<std::uint32_t> kept;
    kept.reserve(rows.size());
    for (const std::size_t row : rows) {
        if (row < rows_.size())
            kept.push_back(rows_[row]);
    }
    rows_ = std::move(kept);
    if (paths_.size() > 1024 && rows_.size() < paths_.size() / 2)
        compact();
    endResetModel();
}

void EncryptionField::clear()
{
    beginResetModel();
    paths_.clear();
    std::vector<std::uint32_t>().swap(rows_);
    endResetModel();
}

void EncryptionField::assign(const std::vector<std::string>& paths, const std::function<void()>& afterBatch)
{
    NameList packed;
    for (const std::string& path : paths)
        packed.push_back(path);
    assign(packed, afterBatch);
}

void EncryptionField::assign(const NameList& paths, const std::function<void()>& afterBatch)
{
    // The order add() would give. The file list hands its names in its own order, which case does not
    // change: then one pass over neighbours settles it, with no sort.
    std::vector<std::uint32_t> order = collationOrderOfNearlySorted(
        paths.size(), [&](std::size_t i) { return displayName(upperAscii(std::string(paths[i]))); });
    clear();
    paths_ = paths;
    rows_.reserve(order.size());
    constexpr std::size_t kBatch = 4096;
    QElapsedTimer sinceShown;
    sinceShown.start();
    qint64 wait = 16; // ms: about one frame of the screen
    for (std::size_t first = 0; first < order.size(); first += kBatch) {
        const std::size_t end = std::min(order.size(), first + kBatch);
        beginInsertRows({}, static_cast<int>(first), static_cast<int>(end - 1));
        rows_.insert(rows_.end(), order.begin() + static_cast<std::ptrdiff_t>(first),
                     order.begin() + static_cast<std::ptrdiff_t>(end));
        endInsertRows();
        // Showing the rows lays the whole view out again, which costs more as the field grows: the next
        // showing waits four times as long as this one took, so showing never takes more than a fifth.
        if (afterBatch && (sinceShown.elapsed() >= wait || end == order.size())) {
            QElapsedTimer showing;
            showing.start();
            afterBatch();
            wait = std::max<qint64>(16, 4 * showing.elapsed());
            sinceShown.restart();
        }
    }
}

Direction EncryptionField::firstEntryDirection() const
{
    return extensionOf(textAt(0)) == ".ZAK" ? Direction::Decrypt : Direction::Encrypt;
}

std::vector<RunItem> EncryptionField::plan(Direction direction) const
{
    return planEntries(paths_, rows_, direction);
}

std::vector<RunItem> FieldEntries::plan(Direction direction) const
{
    return planEntries(paths, rows, direction);
}

std::string extensionOf(const std::string& entry)
{
    const auto dot = entry.find_last_of('.');
    if (dot == std::string::npos || entry.find_first_of("/:", dot) != std::string::npos)
        return {};
    return entry.substr(dot);
}

} // namespace morvel
