// TFileListBox: lists the files (never the folders) of one directory, sorted, and keeps the
// process's current directory on it.
#pragma once

#include <QListWidget>

#include <string>
#include <vector>

namespace morvel {

class TFileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent = nullptr);

    // The listed directory as the system spells it.
    const std::string& directory() const noexcept { return directory_; }
    // Makes `path` the current directory and lists it; nothing is re-read when it is the
    // directory already listed (compared ignoring case). An empty path changes nothing.
    void setDirectory(const std::string& path);
    // Makes the listed directory current again and reads its files anew. When the
    // directory has gone, throws and keeps the old items.
    void refresh();

    // The names as last read, in list order.
    std::vector<std::string> itemNames() const;
    std::string nameAt(int row) const;
    // The directory joined with the name of the item under the caret, or empty when that
    // item is not selected.
    std::string currentFilePath() const;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;

private:
    void fill(const std::vector<std::string>& names);

    std::string directory_;
};

// The bytes of a list item's name (names need not be valid text).
std::string itemBytes(const QListWidgetItem* item);
// Makes `item` show `bytes` as text and keep the bytes.
void setItemBytes(QListWidgetItem* item, const std::string& bytes);
// A list item showing `bytes` as text and keeping the bytes.
QListWidgetItem* makeNameItem(const std::string& bytes);

} // namespace morvel
