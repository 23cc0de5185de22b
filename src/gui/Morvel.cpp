// Start-up: the application object, the main window and the event loop.
#include "gui/Application.h"
#include "gui/Unit1.h"

#include <QScreen>

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    Form1 = new TForm1;
    // Centred on the screen when first shown, also where no window manager places it.
    Form1->adjustSize();
    if (const QScreen* screen = Form1->screen())
        Form1->move(screen->availableGeometry().center() - Form1->rect().center());
    Form1->show();
    const int status = app.exec();
    return status;
}
