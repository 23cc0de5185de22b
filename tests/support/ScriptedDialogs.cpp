/*
 * Stands in for the program's dialogs: the constructor installs the object through setDialogs, and
 * the destructor passes a null pointer there. A call first records what it was given, then takes
 * the front answer of its queue. Running out is silent for questions, but fails the test for
 * choosers and modal dialogs.
 */
#include "support/ScriptedDialogs.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace morvel::test {
namespace {

// An empty queue marks the test as failed yet still returns, so the calling code carries on with
// an empty optional, the same as a cancel. A scripted empty optional cancels without a failure.
template <class T> T next(std::deque<T>& queue, const char* what)
{
    if (queue.empty()) {
        ADD_FAILURE() << "unscripted " << what;
        return T{};
    }
    const T value = queue.front();
    queue.pop_front();
    return value;
}

} // namespace

ScriptedDialogs::ScriptedDialogs()
{
    setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    setDialogs(nullptr);
}

void ScriptedDialogs::message(QWidget*, const QString& text)
{
    messages << text;
}

int ScriptedDialogs::askChoice(QWidget*, const QString& text, const QStringList& buttons, int safe)
{
    questions << text;
    choiceButtons.push_back(buttons);
    choiceSafe.push_back(safe);
    // With no scripted index left, the caller's own safe button is the answer and the test does
    // not fail.
    if (choices.empty())
        return safe;
    const int chosen = choices.front();
    choices.pop_front();
    return chosen;
}

void ScriptedDialogs::error(QWidget*, const QString& text)
{
    errors << text;
}

bool ScriptedDialogs::askYesNo(QWidget*, const QString& text)
{
    questions << text;
    if (answers.empty())
        return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
}

std::optional<QString> ScriptedDialogs::chooseDirectory(QWidget*, const QString&, const QString& preselect)
{
    preselected << preselect;
    return next(directories, "folder chooser");
}

std::optional<QString> ScriptedDialogs::openFileName(QWidget*, FileDialogState& state)
{
    openFilterIndexes.push_back(state.filterIndex);
    return next(openNames, "open dialog");
}

std::optional<QString> ScriptedDialogs::saveFileName(QWidget*, FileDialogState&)
{
    return next(saveNames, "save dialog");
}

bool ScriptedDialogs::openWithDesktop(const QString& path)
{
    opened << path;
    return true;
}

int ScriptedDialogs::execModal(QDialog& dialog)
{
    ++modalCount;
    // The dialog is not run here: the handler may act on it, and its return value becomes the
    // result.
    if (onModal)
        return onModal(dialog);
    ADD_FAILURE() << "unscripted modal dialog";
    return QDialog::Rejected;
}

} // namespace morvel::test
