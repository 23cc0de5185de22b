#include "core/text/Collation.h"

#include <QCollator>
#include <QLocale>

namespace morvel {

bool collatesBefore(const QString& a, const QString& b)
{
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Polish, QLocale::Poland)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    const int order = collator.compare(a, b);
    if (order != 0)
        return order < 0;
    return a < b;
}

} // namespace morvel
