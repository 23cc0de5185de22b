// The edge of every event handler: an error that leaves the handler is shown in the error box.
#pragma once

#include "core/text/Error.h"
#include "gui/CoreTexts.h"
#include "gui/Dialogs.h"

#include <QString>

#include <exception>
#include <new>

class QWidget;

namespace morvel {

// Runs `handler`; an escaping error is shown in the error box and never reaches Qt's event
// loop. A cancelled operation is not an error.
template <class F> void guarded(QWidget* parent, F&& handler) noexcept
{
    QString text;
    try {
        handler();
        return;
    } catch (const Cancelled&) {
        return;
    } catch (const Error& e) {
        text = QString::fromStdString(withFullStop(errorWords(e)));
    } catch (const std::bad_alloc&) {
        text = QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        text = QString::fromStdString(withFullStop(e.what()));
    } catch (...) {
        text = QStringLiteral("Nieznany błąd.");
    }
    try {
        dialogs().error(parent, text);
    } catch (...) {
        // nothing more can be shown
    }
}

} // namespace morvel
