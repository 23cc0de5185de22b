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
    // Larger help files are refused: ours is a few kilobytes, and the window waits while a file is read
    // and laid out, some seconds for each few megabytes.
    static constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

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
