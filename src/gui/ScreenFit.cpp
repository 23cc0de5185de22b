/*
 * Shrinks a main window to a given area and puts its client in a scroll area so that cut-off parts
 * can still be reached. fitFixedWindow measures the window's natural size, has fittedSize take the
 * frame off the area, and acts only when the two sizes differ. An empty area, which availableArea
 * gives without a screen, leaves the window alone.
 */
#include "gui/ScreenFit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace morvel {

QSize frameAllowance(const QWidget& window)
{
    if (window.isVisible()) {
        const QSize frame = window.frameGeometry().size() - window.geometry().size();
        if (frame.width() > 0 || frame.height() > 0)
            return frame;
    }
    // Off screen windows have no frame; elsewhere a usual title bar and border, until the window manager has said.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return {0, 0};
    return {8, 36};
}

QSize fittedSize(QSize wanted, QSize available, QSize frame)
{
    // 650x400 wanted in 640x480 with a frame of 8x36 gives 632x400. The floor of 1 keeps the size
    // valid when the frame is larger than the area.
    return {std::max(1, std::min(wanted.width(), available.width() - frame.width())),
            std::max(1, std::min(wanted.height(), available.height() - frame.height()))};
}

QRect availableArea(const QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

bool fitFixedWindow(QMainWindow& window, QRect available)
{
    if (available.isEmpty())
        return false;
    window.adjustSize();
    const QSize wanted = window.size();
    const QSize fitted = fittedSize(wanted, available.size(), frameAllowance(window));
    if (fitted == wanted)
        return false;
    QWidget* client = window.centralWidget();
    // A client that is already a scroll area is not wrapped again; the window is then only
    // resized.
    if (client && !qobject_cast<QScrollArea*>(client)) {
        // Taken out first, because setCentralWidget below would otherwise delete the client along
        // with its place.
        window.takeCentralWidget();
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("clientScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setBackgroundRole(QPalette::Window);
        scroll->setWidget(client); // the client keeps its fixed size; the view scrolls over it
        window.setCentralWidget(scroll);
        // A fixed-size constraint would hold the window at its size hint and defeat the resize
        // below.
        window.layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        window.setMinimumSize(QSize(100, 100).boundedTo(fitted));
        window.setMaximumSize(wanted + QSize(scroll->verticalScrollBar()->sizeHint().width(),
                                             scroll->horizontalScrollBar()->sizeHint().height()));
    }
    window.resize(fitted);
    return true;
}

} // namespace morvel
