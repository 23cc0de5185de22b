// TFhelp: the help window, showing Morvel.rtf from beside the program, read-only.
#pragma once

#include <QDialog>

class QFrame;
class QTextEdit;

class TFhelp : public QDialog {
    Q_OBJECT
public:
    explicit TFhelp(QWidget* owner = nullptr);

    QFrame* Panel1;
    QTextEdit* RichEdit1;

    void FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void FormShow(QObject* Sender);
    void FormResize(QObject* Sender);
    void FormClose(QObject* Sender);

    // Where the help file is looked for.
    static QString helpFilePath();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void loadFile(const QString& path);
    void showFromTop();
};

// The help window while the help command shows it.
extern TFhelp* Fhelp;
