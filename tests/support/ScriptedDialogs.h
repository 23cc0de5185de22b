// A stand-in for every modal dialog: answers come from a script, texts are recorded.
#pragma once

#include "gui/Dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace morvel::test {

class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // What the next choosers return; nothing means "cancelled".
    std::deque<std::optional<QString>> directories;
    std::deque<std::optional<QString>> openNames;
    std::deque<std::optional<QString>> saveNames;
    // The answers to the next Yes/No questions; none left answers No.
    std::deque<bool> answers;
    QStringList questions;
    // The indexes of the answers to the next questions with several answers; none left gives the
    // safe one. Their texts go to `questions` too, their buttons to `choiceButtons`.
    std::deque<int> choices;
    std::vector<QStringList> choiceButtons;
    std::vector<int> choiceSafe;
    // What each dialog was shown with.
    QStringList messages;
    QStringList errors;
    QStringList preselected;
    QStringList opened;
    std::vector<int> openFilterIndexes;
    // Runs while a modal dialog would be shown (e.g. to close the help window).
    std::function<int(QDialog&)> onModal;
    int modalCount = 0;

    void message(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& text) override;
    int askChoice(QWidget* parent, const QString& text, const QStringList& answers, int safe) override;
    std::optional<QString> chooseDirectory(QWidget* owner, const QString& title, const QString& preselect) override;
    std::optional<QString> openFileName(QWidget* parent, FileDialogState& state) override;
    std::optional<QString> saveFileName(QWidget* parent, FileDialogState& state) override;
    bool openWithDesktop(const QString& path) override;
    int execModal(QDialog& dialog) override;
};

} // namespace morvel::test
