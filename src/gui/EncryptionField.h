// EncryptionField: the files the next run processes, kept in alphabetical order, and the
// rule by which the first entry picks the run. A list model; the window's ListBox shows it.
#pragma once

#include "core/run/Counterpart.h"
#include "core/text/NameList.h"

#include <QAbstractListModel>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

// An entry stands for one file: the exact path it was made from, beside the text the field
// shows, from which counterparts are named. The field keeps only the path; an entry is made when asked for.
struct FieldEntry {
    std::string path; // the file as it was added: a full path, or a bare name in the current directory
    std::string text; // the path with a to z upper-cased
};

// The field's entries at one moment: a run plans them on its worker while the field may change.
struct FieldEntries {
    NameList paths;                  // as EncryptionField keeps them
    std::vector<std::uint32_t> rows; // the entries in list order, as indexes into paths
    // As EncryptionField::plan.
    std::vector<RunItem> plan(Direction direction) const;
};

class EncryptionField : public QAbstractListModel {
    Q_OBJECT
public:
    explicit EncryptionField(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int size() const noexcept { return static_cast<int>(rows_.size()); }
    bool empty() const noexcept { return rows_.empty(); }
    // Throws std::out_of_range for a row the field does not have.
    FieldEntry at(int row) const;
    std::string_view pathAt(int row) const;
    std::string textAt(int row) const;

    // Puts the file `path` in its sorted place, unless an entry for that path is there
    // already. Returns the row of the entry and whether it is new.
    struct Added {
        int row;
        bool isNew;
    };
    Added add(const std::string& path);
    void remove(int row);
    void clear();
    // Keeps only the entries at `rows` (ascending).
    void keepOnly(const std::vector<std::size_t>& rows);
    // Replaces every entry by one for each of `paths` (no path twice), in sorted order. The rows arrive in
    // batches; `afterBatch` runs after a batch once a frame (16 ms) has passed since its last call, or four
    // times as long as that call took, and after the last batch: a view shows the field filling at the
    // screen's pace, not once per entry.
    void assign(const NameList& paths, const std::function<void()>& afterBatch = {});
    void assign(const std::vector<std::string>& paths, const std::function<void()>& afterBatch = {});

    // The run the first entry allows: decryption when its extension is ".ZAK", encryption
    // otherwise. Only for a field that is not empty.
    Direction firstEntryDirection() const;

    // Every entry's file in list order with its counterpart: in the file's folder, named
    // after the entry's text; or the refusal that keeps the run from starting.
    std::vector<RunItem> plan(Direction direction) const;
    // A copy of the entries, cheap at any size: the paths are packed.
    FieldEntries entries() const { return {paths_, rows_}; }

private:
    std::string_view pathOfRow(std::size_t row) const noexcept { return paths_[rows_[row]]; }
    // Drops the paths that no entry uses any more.
    void compact();

    NameList paths_;                  // the path of every entry, withdrawn ones too until compact() drops them
    std::vector<std::uint32_t> rows_; // the entries in list order, as indexes into paths_
};

// The extension of an entry: from its last dot to the end, unless a "/" or ":" follows it.
std::string extensionOf(const std::string& entry);

} // namespace morvel
