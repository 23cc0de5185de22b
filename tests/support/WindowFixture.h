// A real TForm1 in a fresh temporary working directory, with scripted dialogs and its own
// settings folder.
#pragma once

#include "gui/FileList.h"
#include "gui/Unit1.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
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

    // The window's controls and menu items, found by the object names the form gives them.
    template <class T> T* control(const char* name) const
    {
        T* found = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << "the window has no " << name;
        return found;
    }
    FileList* FileLb() const { return control<FileList>("FileLb"); }
    QListView* ListBox() const { return control<QListView>("ListBox"); }
    QLineEdit* Edit1() const { return control<QLineEdit>("Edit1"); }
    QPushButton* bitSzyfruj() const { return control<QPushButton>("bitSzyfruj"); }
    QPushButton* bitRozszyfruj() const { return control<QPushButton>("bitRozszyfruj"); }
    QPushButton* BitWymazuj() const { return control<QPushButton>("BitWymazuj"); }
    QPushButton* BitDodaj() const { return control<QPushButton>("BitDodaj"); }
    QPushButton* BitWycofaj() const { return control<QPushButton>("BitWycofaj"); }
    QRadioButton* RadioButton1() const { return control<QRadioButton>("RadioButton1"); }
    QRadioButton* RadioButton2() const { return control<QRadioButton>("RadioButton2"); }
    QLabel* Label1() const { return control<QLabel>("Label1"); }
    QLabel* Label2() const { return control<QLabel>("Label2"); }
    QLabel* Label3() const { return control<QLabel>("Label3"); }
    QLabel* Label7() const { return control<QLabel>("Label7"); }
    QLabel* Label8() const { return control<QLabel>("Label8"); }
    QLabel* StaticText1() const { return control<QLabel>("StaticText1"); }
    QLabel* StaticText2() const { return control<QLabel>("StaticText2"); }
    QSplitter* Splitter1() const { return control<QSplitter>("Splitter1"); }
    QWidget* client() const { return control<QWidget>("client"); }
    QFrame* Panel1() const { return control<QFrame>("Panel1"); }
    QFrame* Panel2() const { return control<QFrame>("Panel2"); }
    QFrame* Panel3() const { return control<QFrame>("Panel3"); }
    QFrame* Panel4() const { return control<QFrame>("Panel4"); }
    QFrame* Panel5() const { return control<QFrame>("Panel5"); }
    QFrame* Panel6() const { return control<QFrame>("Panel6"); }
    QGroupBox* GroupBox1() const { return control<QGroupBox>("GroupBox1"); }
    QAction* menuItem(const char* name) const { return control<QAction>(name); }

    TempDir work;
    TempDir config;
    ScriptedDialogs dialogs;
    QPointer<TForm1> form;
    std::string startDir;
};

} // namespace morvel::test
