#include "gui/HandedFiles.h"

#include <QApplication>
#include <QWidget>

#include <utility>

namespace morvel {

HandedFiles::HandedFiles(QObject* parent, Deliver deliver)
    : QObject(parent)
    , deliver_(std::move(deliver))
{
    retry_.setInterval(200);
    connect(&retry_, &QTimer::timeout, this, &HandedFiles::deliverWhenFree);
}

void HandedFiles::hand(std::vector<std::string> paths)
{
    waiting_.insert(waiting_.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
    // Never inside the caller's own call (a bus message being answered): from the event loop.
    QMetaObject::invokeMethod(this, &HandedFiles::deliverWhenFree, Qt::QueuedConnection);
}

void HandedFiles::deliverWhenFree()
{
    if (waiting_.empty()) {
        retry_.stop();
        return;
    }
    if (holds_ > 0 || QApplication::activeModalWidget() != nullptr) {
        retry_.start();
        return;
    }
    retry_.stop();
    deliver_(std::exchange(waiting_, {}));
}

HandedFiles::Hold::Hold(HandedFiles& files)
    : files_(files)
{
    ++files_.holds_;
}

HandedFiles::Hold::~Hold()
{
    if (--files_.holds_ == 0)
        QMetaObject::invokeMethod(&files_, &HandedFiles::deliverWhenFree, Qt::QueuedConnection);
}

void bringForward(QWidget& window, const QString& activationToken)
{
    // Newer Qt Wayland clients take the token for the next activation from the environment; Debian 12's Qt 6.4
    // does not, and there the compositor decides whether the window comes forward.
    if (!activationToken.isEmpty() && QGuiApplication::platformName() == QLatin1String("wayland"))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace morvel
