// Start-up: the application object, the main window, the files named on the command line, and the event loop.
#include "MorvelVersion.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/fs/StandardStreams.h"
#include "core/text/Error.h"
#include "gui/Application.h"
#include "gui/IncomingFiles.h"
#include "gui/ScreenFit.h"
#include "gui/SessionService.h"
#include "gui/Unit1.h"

#include <QPointer>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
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

constexpr const char* kUsage =
    "Użycie: morvel [OPCJA-QT...] [PLIK...]\n"
    "        morvel [OPCJA-QT...] -- PLIK...\n"
    "Szyfruje i rozszyfrowuje całe pliki hasłem (okno po polsku).\n"
    "Podane pliki trafiają do pola szyfrowania; nazwę zaczynającą się od „-” podaj po „--”.\n"
    "\n"
    "  -h, --help     pokazuje ten opis i kończy\n"
    "      --version  pokazuje wersję programu i kończy\n"
    "Opcje Qt (np. -platform, -style, -display) działają jak w każdym programie Qt.\n";

// Qt's own options, which QApplication takes out of argv; those in the second list take a value.
bool isQtOption(std::string_view name, bool& takesValue)
{
    static constexpr std::string_view kPlain[] = {"reverse", "nograb", "dograb", "sync", "widgetcount", "testability"};
    static constexpr std::string_view kWithValue[] = {"platform",
                                                      "platformpluginpath",
                                                      "platformtheme",
                                                      "plugin",
                                                      "qwindowgeometry",
                                                      "qwindowicon",
                                                      "qwindowtitle",
                                                      "session",
                                                      "display",
                                                      "geometry",
                                                      "style",
                                                      "stylesheet",
                                                      "title",
                                                      "name",
                                                      "visual",
                                                      "qmljsdebugger",
                                                      "font",
                                                      "fn",
                                                      "background",
                                                      "bg",
                                                      "foreground",
                                                      "fg",
                                                      "button",
                                                      "btn",
                                                      "ncols",
                                                      "cmap"};
    if (name.substr(0, 2) == "--")
        name.remove_prefix(2);
    else
        name.remove_prefix(1);
    const std::size_t eq = name.find('=');
    const bool valueAttached = eq != std::string_view::npos;
    name = name.substr(0, eq);
    for (std::string_view plain : kPlain) {
        if (name == plain) {
            takesValue = false;
            return !valueAttached;
        }
    }
    for (std::string_view withValue : kWithValue) {
        if (name == withValue) {
            takesValue = !valueAttached;
            return true;
        }
    }
    return false;
}

// What the command line asks before any window exists: decided without a display, so that --help and
// --version work on a terminal without one.
enum class Request { Window, Help, Version, BadOption };

Request requestOf(int qtArgc, char** argv, std::string_view& badOption)
{
    Request request = Request::Window;
    for (int i = 1; i < qtArgc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return Request::Help;
        if (arg == "--version") {
            request = Request::Version;
            continue;
        }
        if (arg.size() < 2 || arg.front() != '-')
            continue;
        bool takesValue = false;
        if (!isQtOption(arg, takesValue)) {
            badOption = arg;
            return Request::BadOption;
        }
        if (takesValue)
            ++i;
    }
    return request;
}

// The names to hand to a window already open: absolute, as they were given (the window sorts them as a drop).
// Nothing when a relative name has no folder to be taken in, so this start opens its own window and says so.
std::optional<std::vector<std::string>> namesToHandOver(const std::vector<std::string>& arguments,
                                                        const std::string& startDir)
{
    std::vector<std::string> names;
    bool namesOnly = false;
    for (const std::string& argument : arguments) {
        if (!namesOnly && argument == "--") {
            namesOnly = true;
            continue;
        }
        if (!namesOnly && argument.size() > 1 && argument.front() == '-')
            return std::nullopt; // the window's own message names it
        if (!argument.empty() && argument.front() == '/') {
            names.push_back(argument);
        } else if (argument.empty() || startDir.empty()) {
            return std::nullopt;
        } else {
            names.push_back(joinPath(startDir, argument));
        }
    }
    return names;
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
    std::string_view badOption;
    switch (requestOf(qtArgc, argv, badOption)) {
    case Request::Help:
        std::fputs(kUsage, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case Request::Version:
        std::fputs("morvel " MORVEL_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case Request::BadOption:
        // An option no one knows is a typing error at a terminal: say so there, open no window.
        std::fprintf(stderr, "morvel: nieznana opcja „%.*s”\n", static_cast<int>(badOption.size()), badOption.data());
        std::fputs(kUsage, stderr);
        return 2;
    case Request::Window:
        break;
    }
    std::vector<std::string> arguments(argv + qtArgc, argv + argc);
    TApplication app(qtArgc, argv);
    raiseOpenFileLimit(); // a run holds a few files open for each file of a batch
    if (qtArgc > 1)
        arguments.insert(arguments.begin(), argv + 1, argv + qtArgc);
    const std::string startDir = startFolder();

    // One window per user session: a window already open takes this start's files, and this start ends.
    SessionService session(QDBusConnection::sessionBus());
    if (session.start() == SessionService::Start::Taken) {
        const auto names = namesToHandOver(arguments, startDir);
        if (names && handToRunningWindow(QDBusConnection::sessionBus(), *names))
            return 0;
    }
    const IncomingFiles files = filesFromArguments(arguments, startDir);

    auto* const form = new TForm1; // freed when it closes
    session.setReceiver([window = QPointer<TForm1>(form)](const std::vector<std::string>& paths, const QString& token) {
        if (window)
            window->receiveHandedFiles(paths, token);
    });
    // Centred on the screen when first shown, also where no window manager places it; on a screen too small
    // for it (a large desktop scale) it takes the free area and scrolls.
    const QRect available = availableArea(*form);
    fitFixedWindow(*form, available);
    if (!available.isEmpty())
        form->move(available.center() - form->rect().center());
    form->show();
    if (!arguments.empty())
        form->openFiles(files);
    const int status = app.exec();
    return status;
}
