// The window with a million names: how long the main window takes to list a folder of many files, how much
// memory the window process then holds at its peak, how long "Dodaj wszystkie" takes to fill the field, and
// how long the list takes to follow a new file in the folder with every name selected (150 ms of it are the
// wait that gathers a burst of changes), each with the peak after it.
// Each measurement runs in a fresh process (this program, started again), so that each peak is its own.
//
//   morvel_window_bench [PARENT-FOLDER]      folders of 200,000 and 1,000,000 empty files are made under
//                                            PARENT-FOLDER (default: $TMPDIR or /tmp) and removed at the end
//   morvel_window_bench --one FOLDER [SHOTS] one window on FOLDER: lists it, adds all, selects every name and
//                                            adds a file (the list follows the folder), prints the figures;
//                                            with SHOTS, pictures of both lists at the top, middle and end
#include "BenchSupport.h"

#include "core/fs/FileSystem.h"
#include "gui/Application.h"
#include "gui/EncryptionField.h"
#include "gui/FileList.h"
#include "gui/Unit1.h"

#include <QElapsedTimer>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using namespace morvel;
using namespace morvel::bench;

namespace {

// Seconds of processor time the process has used, for figures that a busy machine does not distort.
double cpuSeconds()
{
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

double peakMiB()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return static_cast<double>(std::atol(line.c_str() + 6)) / 1024.0;
    }
    return 0;
}

void touchFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
}

void shoot(QAbstractItemView* view, const std::string& folder, const char* name)
{
    QScrollBar* bar = view->verticalScrollBar();
    const struct {
        const char* where;
        int value;
    } places[] = {{"top", 0}, {"middle", bar->maximum() / 2}, {"end", bar->maximum()}};
    for (const auto& p : places) {
        bar->setValue(p.value);
        QCoreApplication::processEvents();
        view->window()->grab().save(QString::fromStdString(folder + "/" + name + "-" + p.where + ".png"));
    }
}

int oneWindow(int argc, char** argv, const std::string& folder, const std::string& shots)
{
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication app(argc, argv);
    changeDir(folder);
    const std::string newFile = folder + "/zz-new-file";
    removePath(newFile); // left by a run that was stopped
    QElapsedTimer clock;
    clock.start();
    double cpu = cpuSeconds();
    auto* form = new TForm1;
    form->show();
    // The controls, by the object names the window gives them.
    auto* const fileList = form->findChild<FileList*>(QStringLiteral("FileLb"));
    auto* const field = form->findChild<QListView*>(QStringLiteral("ListBox"));
    auto* const addAll = form->findChild<QPushButton*>(QStringLiteral("BitDodaj"));
    QCoreApplication::processEvents();
    const double listed = static_cast<double>(clock.elapsed()) / 1000.0;
    const double listedCpu = cpuSeconds() - cpu;
    const double listPeak = peakMiB();
    const int count = fileList->count();

    clock.restart();
    cpu = cpuSeconds();
    addAll->click();
    QCoreApplication::processEvents();
    const double added = static_cast<double>(clock.elapsed()) / 1000.0;
    const double addedCpu = cpuSeconds() - cpu;
    const int entries = form->encryptionField()->size();
    const double addedPeak = peakMiB();

    // Every name selected, then a new file: the list follows the folder and keeps the selection.
    fileList->selectAll();
    QCoreApplication::processEvents();
    clock.restart();
    cpu = cpuSeconds();
    touchFile(newFile);
    while (fileList->count() == count)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double followed = static_cast<double>(clock.elapsed()) / 1000.0;
    const double followedCpu = cpuSeconds() - cpu;
    const int stillSelected = fileList->selectedCount();
    removePath(newFile);
    if (!shots.empty()) {
        shoot(fileList, shots, "filelist");
        shoot(field, shots, "field");
    }
    std::printf("%d %.3f %.1f %d %.3f %.1f %.3f %.3f %.3f %.3f %.1f\n", count, listed, listPeak, entries, added,
                addedPeak, listedCpu, addedCpu, followed, followedCpu, peakMiB());
    delete form;
    return count == entries && stillSelected == count ? 0 : 1;
}

void makeFolder(const std::string& folder, int count)
{
    makeDir(folder);
    char name[32];
    for (int i = 0; i < count; ++i) {
        // Names of real length, Polish letters among them.
        std::snprintf(name, sizeof name, i % 7 ? "plik_%07d.txt" : "żółw_%07d.dat", i);
        const int fd = ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            die("cannot create " + folder + "/" + name);
        ::close(fd);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--one")
        return oneWindow(argc, argv, argv[2], argc >= 4 ? argv[3] : "");

    const char* tmp = std::getenv("TMPDIR");
    const std::string parent = argc >= 2 ? argv[1] : (tmp ? tmp : "/tmp");
    const std::string self = programDir() + "/morvel_window_bench";
    std::printf("Window with many files (%s, load %s)\n", fileSystemType(parent).c_str(), loadAverage().c_str());
    std::printf("%8s %7s %7s %9s %7s %7s %9s %9s %9s %9s\n", "files", "list s", "cpu s", "peak MiB", "add s", "cpu s",
                "peak MiB", "refresh s", "cpu s", "peak MiB");
    for (const int n : {200000, 1000000}) {
        const std::string folder = parent + "/morvel-window-bench-" + std::to_string(n);
        removePath(folder);
        makeFolder(folder, n);
        FILE* child = ::popen(("'" + self + "' --one '" + folder + "'").c_str(), "r");
        int count = 0, entries = 0;
        double listed = 0, listPeak = 0, added = 0, addPeak = 0, listedCpu = 0, addedCpu = 0, followed = 0,
               followedCpu = 0, peak = 0;
        const int got = std::fscanf(child, "%d %lf %lf %d %lf %lf %lf %lf %lf %lf %lf", &count, &listed, &listPeak,
                                    &entries, &added, &addPeak, &listedCpu, &addedCpu, &followed, &followedCpu, &peak);
        const int status = ::pclose(child);
        removePath(folder);
        if (got != 11 || status != 0 || count != n)
            die("the window did not list and add all " + std::to_string(n) + " files");
        std::printf("%8d %7.2f %7.2f %9.1f %7.2f %7.2f %9.1f %9.2f %9.2f %9.1f\n", n, listed, listedCpu, listPeak,
                    added, addedCpu, addPeak, followed, followedCpu, peak);
        std::fflush(stdout); // each size as soon as it is measured
    }
    return 0;
}
