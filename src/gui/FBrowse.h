// TFolderBrowse: the folder chooser, opening at the folder chosen last.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

class TFolderBrowse : public QObject {
    Q_OBJECT
public:
    explicit TFolderBrowse(QObject* owner = nullptr);

    // On entry to Execute the folder to preselect (empty: none); after a successful
    // Execute the chosen folder's path.
    QString Directory;
    // Shown by the chooser above its folders.
    QString Title;

    // Shows the chooser modal to `owner`; false when the user cancelled.
    bool Execute(QWidget* owner);
};
