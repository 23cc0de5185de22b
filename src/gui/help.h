// TFhelp: the help window, showing Morvel.rtf from beside the program, read-only.
#pragma once

#include <QCursor>
#include <QDialog>

#include <memory>

namespace Ui {
class TFhelp;
}

namespace morvel {
class TextFileLoad;
}

class TFhelp : public QDialog {
    Q_OBJECT
public:
    explicit TFhelp(QWidget* owner = nullptr);
    ~TFhelp() override;

    // Where the help file is looked for.
    static QString helpFilePath();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // Handlers, named for the event they answer.
    void FormKeyDown(int& Key);
    void FormShow();
    void FormResize();
    void FormClose();

    void loadFile(const QString& path);
    void showLoaded();
    void showFromTop();
    // The busy cursor over the viewer while a load goes on after the window has been drawn.
    void showBusy(bool busy);

    // Panel1 and the viewer RichEdit1 of help.ui.
    std::unique_ptr<Ui::TFhelp> ui;
    // The help file being read, while it is; the viewer's own cursor while the busy one shows.
    std::unique_ptr<morvel::TextFileLoad> load_;
    bool busy_ = false;
    QCursor viewerCursor_;
};
