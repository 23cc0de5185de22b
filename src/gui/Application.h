// The application object: title, help-file setting, icon, Qt's Polish texts, and the last guard of the event loop.
#pragma once

#include <QApplication>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    // The help file handed to the desktop's help support; Linux has none, so it is only kept.
    QString HelpFile;

    bool notify(QObject* receiver, QEvent* event) override;
};

// Sets the title, the icon, the desktop file name and Qt's Polish texts on the running application.
void setUpApplication(QApplication& app);

// Installs Qt's own Polish texts (standard buttons, file dialogs) from Qt's translations folder, whatever the
// locale: the window is Polish always. False, and nothing installed, when they are missing.
bool loadQtTranslations(QCoreApplication& app);
