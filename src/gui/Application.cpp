#include "gui/Application.h"

#include "gui/ErrorGuard.h"

#include "MorvelVersion.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include <malloc.h>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setUpApplication(*this);
    HelpFile = QStringLiteral("BRINDAL.HLP");
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // Handlers catch their own errors; this catches whatever a Qt callback let through.
    bool handled = false;
    morvel::guarded(activeWindow(), [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void setUpApplication(QApplication& app)
{
    // Buffers of a megabyte or more (a folder's names, their sort keys) come from the system and go back to it
    // when freed. By default the C library raises that bound after the first such buffer is freed, and later
    // ones then stay in the process: a refresh of a million names held 40 MB more than it used.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    QApplication::setApplicationName(QStringLiteral("Morvel"));
    QApplication::setApplicationVersion(QStringLiteral(MORVEL_VERSION_MAJOR_MINOR));
    app.setWindowIcon(QIcon(QStringLiteral(":/morvel-32.png")));
    // Names the installed org.morvel.Morvel.desktop, so a Wayland desktop shows its icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.morvel.Morvel"));
    loadQtTranslations(app);
}

bool loadQtTranslations(QCoreApplication& app)
{
    auto* texts = new QTranslator(&app);
    if (!texts->load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete texts;
        return false;
    }
    return QCoreApplication::installTranslator(texts);
}
