// The application object: title, help-file setting, icon, and the last guard of the event loop.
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

// Sets the title, the help file and the icon on the running application.
void setUpApplication(QApplication& app);
