// Start-up: the application object, the main window, the files named on the command line, and the event loop.
#include "core/fs/FileSystem.h"
#include "core/fs/StandardStreams.h"
#include "core/text/Error.h"
#include "gui/Application.h"
#include "gui/IncomingFiles.h"
#include "gui/Unit1.h"

#include <QScreen>

#include <string>
#include <vector>

using namespace morvel;

namespace {

// The folder the program was started in, against which relative names are taken; empty when it is gone.
std::string startFolder()
{
    try {
        return currentDir();
    } catch (const Error&) {
        return {};
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A closed stdout or stderr must not become the first file the program opens.
    if (!ensureStandardDescriptors())
        return 1;
    // Qt takes its own options (-platform, -style, ...) out of what it is given; it is not given the names
    // after "--", which stay names whatever they look like.
    int qtArgc = qtArgumentCount(argc, argv);
    std::vector<std::string> arguments(argv + qtArgc, argv + argc);
    TApplication app(qtArgc, argv);
    raiseOpenFileLimit(); // a run holds a few files open for each file of a batch
    if (qtArgc > 1)
        arguments.insert(arguments.begin(), argv + 1, argv + qtArgc);
    const IncomingFiles files = filesFromArguments(arguments, startFolder());

    Form1 = new TForm1;
    // Centred on the screen when first shown, also where no window manager places it.
    Form1->adjustSize();
    if (const QScreen* screen = Form1->screen())
        Form1->move(screen->availableGeometry().center() - Form1->rect().center());
    Form1->show();
    if (!arguments.empty())
        Form1->openFiles(files);
    const int status = app.exec();
    return status;
}
