// Start-up: the application object, the main window and the event loop.
#include "Unit1.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvel"));
    Form1 = new TForm1;
    Form1->setAttribute(Qt::WA_DeleteOnClose);
    Form1->show();
    return app.exec();
}
