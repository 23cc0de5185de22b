/*
 * Asks for a folder, preselecting Directory, which then takes the choice.
 */
#include "gui/FBrowse.h"

#include "gui/Dialogs.h"

TFolderBrowse::TFolderBrowse(QObject* owner)
    : QObject(owner)
{
}

bool TFolderBrowse::Execute(QWidget* owner)
{
    const auto chosen = morvel::dialogs().chooseDirectory(owner, Title, Directory);
    if (!chosen || chosen->isEmpty())
        return false;
    // Reached only with a choice; cancelling keeps the old folder.
    Directory = *chosen;
    return true;
}
