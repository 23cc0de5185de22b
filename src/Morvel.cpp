// Start-up: the application object, the main window and the event loop.
#include "Application.h"
#include "Unit1.h"

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    Form1 = new TForm1;
    Form1->show();
    const int status = app.exec();
    return status;
}
