// WindowStyle: the main window's own look, the same under any desktop style and theme: a
// complete palette of fixed colours, visible keyboard focus, and the password masked with "x".
#pragma once

#include <QPalette>
#include <QProxyStyle>

class QWidget;

namespace morvel {

class WindowStyle final : public QProxyStyle {
public:
    WindowStyle();

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

// The window's colours, every role in every group: silver window, white lists and boxes, black
// text, navy selection (grey where the list has no focus), and grey but legible disabled text.
QPalette windowPalette();

// The colours some controls of the main window have of their own over windowPalette(), found by their
// object names: navy captions, the working directory in red, black text in the password box and on the
// cipher buttons.
void setControlColours(QWidget* form);

// The help window's colours: the desktop's button-shadow colour round the viewer, and the viewer in
// windowPalette(): the help text is written on white paper in dark colours, and a dark desktop theme
// behind it would leave its navy headings unreadable.
void setHelpColours(QWidget* help, QWidget* viewer);

// Gives `window` and every widget in it one WindowStyle, owned by `window`. Call it once the
// widgets exist: a style does not pass from a widget to its children.
void applyWindowStyle(QWidget* window);

} // namespace morvel
