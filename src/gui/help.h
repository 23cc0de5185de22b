// TFhelp: the help window, showing Morvel.rtf from beside the program, read-only.
#pragma once

#include <QCursor>
#include <QDialog>

#include <memory>

class QFrame;
class QTextEdit;

namespace morvel {
class TextFileLoad;
}

class TFhelp : public QDialog {
    Q_OBJECT
public:
    explicit TFhelp(QWidget* owner = nullptr);
    ~TFhelp() override;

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
    void showLoaded();
    void showFromTop();
    // The busy cursor over the viewer while a load goes on after the window has been drawn.
    void showBusy(bool busy);

    // The help file being read, while it is; the viewer's own cursor while the busy one shows.
    std::unique_ptr<morvel::TextFileLoad> load_;
    bool busy_ = false;
    QCursor viewerCursor_;
};

// The help window while the help command shows it.
extern TFhelp* Fhelp;
