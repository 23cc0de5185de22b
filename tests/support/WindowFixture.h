// A real TForm1 in a fresh temporary working directory, with scripted dialogs and its own
// settings folder.
#pragma once

#include "gui/FileList.h"
#include "gui/Unit1.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QListView>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace morvel::test {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the window in the current directory (the work folder unless a test changed it).
    void createWindow();
    // Writes the settings file before the window reads it.
    void writeSettings(const QString& iniText);

    // Real input on the real controls.
    void clickFileItem(const std::string& name, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void doubleClickFileItem(const std::string& name);
    void doubleClickFieldItem(int row);
    void pressEnterInFileList();
    void click(QWidget* button);
    // Types text into the password box as key events carrying the text.
    void typePassword(const QString& text);

    // The encryption field as the user sees it.
    QStringList fieldTexts() const;
    std::vector<std::string> fieldEntries() const;
    int fieldCount() const;
    int fieldCurrentRow() const;
    bool fieldRowSelected(int row) const;
    QStringList selectedFieldTexts() const;
    void selectFieldRow(int row);

    TempDir work;
    TempDir config;
    ScriptedDialogs dialogs;
    QPointer<TForm1> form;
    std::string startDir;
};

} // namespace morvel::test
