#include "gui/EncryptionField.h"

#include "core/fs/Paths.h"
#include "core/text/Collation.h"
#include "core/text/Names.h"

#include <QElapsedTimer>

#include <algorithm>

namespace morvel {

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
        return displayName(at(index.row()).text);
    return {};
}

Qt::ItemFlags EncryptionField::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A drag can start from the field.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

EncryptionField::Added EncryptionField::add(const std::string& path)
{
    // Names are matched exactly: two names that differ in case are two files.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].path == path)
            return {static_cast<int>(i), false};
    }
    std::string text = upperAscii(path);
    // Names usually arrive in order (Add all), so the place is most often the end.
    const QString shown = displayName(text);
    const auto place =
        std::upper_bound(entries_.begin(), entries_.end(), shown,
                         [](const QString& s, const FieldEntry& e) { return collatesBefore(s, displayName(e.text)); });
    const int row = static_cast<int>(place - entries_.begin());
    beginInsertRows({}, row, row);
    entries_.insert(place, FieldEntry{path, std::move(text)});
    endInsertRows();
    return {row, true};
}

void EncryptionField::remove(int row)
{
    if (row < 0 || row >= size())
        return;
    beginRemoveRows({}, row, row);
    entries_.erase(entries_.begin() + row);
    endRemoveRows();
}

void EncryptionField::clear()
{
    beginResetModel();
    entries_.clear();
    endResetModel();
}

void EncryptionField::assign(const std::vector<std::string>& paths, const std::function<void()>& afterBatch)
{
    std::vector<std::string> texts;
    texts.reserve(paths.size());
    for (const std::string& path : paths)
        texts.push_back(upperAscii(path));
    // The order add() would give, each entry's collation key made once.
    const std::vector<std::uint32_t> order =
        collationOrder(texts.size(), [&](std::size_t i) { return displayName(texts[i]); });
    clear();
    entries_.reserve(paths.size());
    constexpr std::size_t kBatch = 4096;
    QElapsedTimer sinceShown;
    sinceShown.start();
    qint64 wait = 16; // ms: about one frame of the screen
    for (std::size_t first = 0; first < order.size(); first += kBatch) {
        const std::size_t end = std::min(order.size(), first + kBatch);
        beginInsertRows({}, static_cast<int>(first), static_cast<int>(end - 1));
        for (std::size_t k = first; k < end; ++k)
            entries_.push_back(FieldEntry{paths[order[k]], std::move(texts[order[k]])});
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
    return extensionOf(entries_.front().text) == ".ZAK" ? Direction::Decrypt : Direction::Encrypt;
}

std::vector<RunItem> EncryptionField::plan(Direction direction) const
{
    std::vector<RunItem> items;
    items.reserve(entries_.size());
    for (const FieldEntry& entry : entries_) {
        Counterpart counterpart = counterpartOf(direction, entry.path, baseName(entry.text));
        items.push_back({entry.path, std::move(counterpart.path), std::move(counterpart.refusal)});
    }
    return items;
}

std::string extensionOf(const std::string& entry)
{
    const auto dot = entry.find_last_of('.');
    if (dot == std::string::npos || entry.find_first_of("/:", dot) != std::string::npos)
        return {};
    return entry.substr(dot);
}

} // namespace morvel
