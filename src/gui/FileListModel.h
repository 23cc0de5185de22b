// FileListModel: the names of the file list, sorted as a Polish reader expects, kept once each in their
// bytes in one buffer (a million names cost their bytes and four more each, no object per name).
#pragma once

#include "core/text/NameList.h"

#include <QAbstractListModel>

#include <string>
#include <string_view>
#include <vector>

namespace morvel {

class FileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit FileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Replaces the names with `names`, sorted; a reset of the model.
    void setNames(NameList names);
    void setNames(const std::vector<std::string>& names);
    void clear();

    int size() const noexcept { return static_cast<int>(names_.size()); }
    // The names in list order.
    const NameList& names() const noexcept { return names_; }
    std::string_view nameAt(int row) const;
    // The row of the name spelled exactly `name`, or -1.
    int rowOf(std::string_view name) const;

private:
    NameList names_; // in list order
};

} // namespace morvel
