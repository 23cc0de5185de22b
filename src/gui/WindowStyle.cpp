#include "gui/WindowStyle.h"

#include <QAbstractItemView>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

namespace morvel {
namespace {

const QColor kSilver(192, 192, 192);
const QColor kNavy(0, 0, 128);
// Grey enough to read as disabled, dark enough to read on the buttons (5:1 and more).
const QColor kDisabledText(92, 92, 92);

const QAbstractItemView* itemView(const QWidget* widget)
{
    return qobject_cast<const QAbstractItemView*>(widget);
}

// A list without the focus shows its selection in the inactive colours.
bool unfocusedList(const QWidget* widget)
{
    const QAbstractItemView* view = itemView(widget);
    return view && !view->hasFocus() && !view->viewport()->hasFocus();
}

// The classic dotted focus rectangle, one pixel wide, every other pixel set.
void drawDottedFrame(QPainter* painter, const QRect& r, const QColor& color)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrushOrigin(r.topLeft());
    painter->setBrush(QBrush(color, Qt::Dense4Pattern));
    painter->drawRect(QRect(r.left(), r.top(), r.width(), 1));
    painter->drawRect(QRect(r.left(), r.bottom(), r.width(), 1));
    painter->drawRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2));
    painter->drawRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2));
    painter->restore();
}

QColor focusColor(const QStyleOption* option, const QWidget* widget)
{
    if (const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option)) {
        if (focus->backgroundColor.isValid())
            return focus->backgroundColor.lightnessF() > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    }
    if (option->state & QStyle::State_Selected)
        return option->palette.color(QPalette::HighlightedText);
    if (itemView(widget))
        return option->palette.color(QPalette::Text);
    if (qobject_cast<const QPushButton*>(widget))
        return option->palette.color(QPalette::ButtonText);
    return option->palette.color(QPalette::WindowText);
}

} // namespace

WindowStyle::WindowStyle() = default;

int WindowStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const
{
    if (hint == QStyle::SH_LineEdit_PasswordCharacter)
        return 'x'; // whatever the desktop's style prefers
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int WindowStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // Room for a focus frame two pixels wide round a list.
    if (metric == QStyle::PM_DefaultFrameWidth && itemView(widget))
        return 2;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void WindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    switch (element) {
    case QStyle::PE_FrameFocusRect:
        // Drawn whenever a control has the focus, mouse or keyboard, and never as a fill that
        // would make the current item look selected.
        drawDottedFrame(painter, option->rect, focusColor(option, widget));
        return;
    case QStyle::PE_Frame:
        if (itemView(widget)) {
            const QRect r = option->rect;
            painter->save();
            painter->setPen(option->palette.color(QPalette::Dark));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(r.adjusted(0, 0, -1, -1));
            const bool focused = option->state & QStyle::State_HasFocus;
            painter->setPen(option->palette.color(focused ? QPalette::Highlight : QPalette::Base));
            painter->drawRect(r.adjusted(1, 1, -2, -2));
            painter->restore();
            return;
        }
        break;
    case QStyle::PE_PanelItemViewItem:
        if (unfocusedList(widget)) {
            QStyleOptionViewItem item(*qstyleoption_cast<const QStyleOptionViewItem*>(option));
            item.state &= ~QStyle::State_Active;
            QProxyStyle::drawPrimitive(element, &item, painter, widget);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void WindowStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    if (element == QStyle::CE_MenuBarItem && (option->state & QStyle::State_Selected) && widget && widget->hasFocus()) {
        // The menu bar has the focus only in keyboard mode (after Alt, or Esc from a menu):
        // its current title is drawn highlighted, as an open menu's title is.
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            QStyleOptionMenuItem highlighted(*item);
            highlighted.state |= QStyle::State_Sunken;
            QProxyStyle::drawControl(element, &highlighted, painter, widget);
            return;
        }
    }
    if (element == QStyle::CE_PushButton && (option->state & QStyle::State_HasFocus)) {
        // Fusion shows a button's focus only after a key press, as a thin outline; the dotted
        // frame shows it always.
        QProxyStyle::drawControl(element, option, painter, widget);
        drawDottedFrame(painter, subElementRect(QStyle::SE_PushButtonFocusRect, option, widget),
                        focusColor(option, widget));
        return;
    }
    if (element == QStyle::CE_ItemViewItem && unfocusedList(widget)) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
            QStyleOptionViewItem inactive(*item);
            inactive.state &= ~QStyle::State_Active;
            QProxyStyle::drawControl(element, &inactive, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QPalette windowPalette()
{
    QPalette p;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, kSilver);
        p.setColor(group, QPalette::WindowText, Qt::black);
        p.setColor(group, QPalette::Base, Qt::white);
        p.setColor(group, QPalette::AlternateBase, QColor(240, 240, 240));
        p.setColor(group, QPalette::Text, Qt::black);
        p.setColor(group, QPalette::Button, QColor(224, 224, 224));
        p.setColor(group, QPalette::ButtonText, Qt::black);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Light, Qt::white);
        p.setColor(group, QPalette::Midlight, QColor(223, 223, 223));
        p.setColor(group, QPalette::Mid, QColor(160, 160, 160));
        p.setColor(group, QPalette::Dark, QColor(128, 128, 128));
        p.setColor(group, QPalette::Shadow, Qt::black);
        p.setColor(group, QPalette::Highlight, kNavy);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Link, kNavy);
        p.setColor(group, QPalette::LinkVisited, QColor(128, 0, 128));
        p.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 225));
        p.setColor(group, QPalette::ToolTipText, Qt::black);
        p.setColor(group, QPalette::PlaceholderText, QColor(96, 96, 96));
    }
    // A selection where the focus is not: grey, still readable.
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(200, 200, 200));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, kDisabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(200, 200, 200));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, kDisabledText);
    return p;
}

void setControlColours(QWidget* form)
{
    // Text in active and inactive windows (disabled text stays the window's grey); a panel's ground in all.
    struct ControlColour {
        const char* name;
        QColor colour;
        bool ground;
    };
    const ControlColour colours[] = {
        {"Panel4", kSilver, true},
        {"Panel2", kSilver, true},
        {"StaticText1", kNavy, false},
        {"Panel5", kNavy, false},
        {"GroupBox1", kNavy, false},
        {"Label1", QColor(255, 0, 0), false},
        {"Edit1", QColor(Qt::black), false},
        {"bitSzyfruj", QColor(Qt::black), false},
        {"bitRozszyfruj", QColor(Qt::black), false},
    };
    for (const ControlColour& c : colours) {
        auto* control = form->findChild<QWidget*>(QLatin1String(c.name));
        if (!control)
            continue;
        QPalette p; // only the roles set here are the control's own; the rest comes from its parent
        if (c.ground) {
            for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                p.setColor(group, QPalette::Window, c.colour);
        } else {
            for (const auto group : {QPalette::Active, QPalette::Inactive})
                for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                    p.setColor(group, role, c.colour);
        }
        control->setPalette(p);
    }
}

void setHelpColours(QWidget* help, QWidget* viewer)
{
    QPalette background = help->palette();
    background.setColor(QPalette::Window, help->palette().color(QPalette::Dark));
    help->setPalette(background);
    viewer->setPalette(windowPalette());
}

void applyWindowStyle(QWidget* window)
{
    auto* style = new WindowStyle;
    // The last child of the window, so it is deleted after every widget that uses it.
    style->setParent(window);
    window->setStyle(style);
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets)
        w->setStyle(style);
}

} // namespace morvel
