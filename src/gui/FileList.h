// FileList: the left pane's list of the files (never the folders, never a run's temporaries)
// of the working directory, sorted; listing a directory makes it the process's current
// directory. The list follows the directory as other programs add, remove and rename files in it.
#pragma once

#include "core/text/NameList.h"

#include <QListView>

class QFileSystemWatcher;
class QTimer;

#include <string>
#include <vector>

namespace morvel {

class FileListModel;

// A view on a model of its own (FileListModel): a million names list in a second or two and cost a few
// dozen bytes each.
class FileList : public QListView {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    // The listed directory as the system spells it.
    const std::string& directory() const noexcept { return directory_; }
    // Makes `path` the current directory and lists its files anew, also when it is the directory
    // already listed (names compared exactly). An empty path lists the current one again.
    void setDirectory(const std::string& path);
    // Makes the listed directory current again and reads its files anew. When the
    // directory has gone, throws and keeps the old items.
    void refresh();

    // While one is held the list does not follow the directory: a run creates and removes
    // files by the hundred. The list catches up when the last one is let go.
    class Pause {
    public:
        explicit Pause(FileList& list);
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        FileList& list_;
    };

    // The names as last read, in list order.
    std::vector<std::string> itemNames() const;
    std::string nameAt(int row) const;
    int count() const;
    // How many items are selected.
    int selectedCount() const;
    // Empties the list; the directory stays.
    void clear();
    const NameList& names() const noexcept;
    // The directory joined with the name of the item under the caret, or empty when that
    // item is not selected.
    std::string currentFilePath() const;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;

private:
    void fill(NameList names);
    // The rows of the items spelled exactly as one of `names`.
    QItemSelection rowsNamed(const NameList& names) const;
    // Reads the directory again as a refresh does, keeping the current item, the selection
    // and the scroll position; a directory that has gone leaves the list as it is.
    void follow();
    void watchDirectory();

    std::string directory_;
    FileListModel* model_;
    QFileSystemWatcher* watcher_;
    QTimer* followSoon_;
    int pauses_ = 0;
    bool missed_ = false; // the directory changed while paused
};

} // namespace morvel
