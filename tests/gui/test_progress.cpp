// Long runs: the progress window, cancelling, and a window that takes no input meanwhile.
#include "support/Eventually.h"
#include "support/WindowFixture.h"

#include "core/fs/FileSystem.h"
#include "core/run/Transform.h"
#include "gui/FieldRun.h"
#include "gui/ProgressWindow.h"
#include "gui/RunThrottle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

using namespace morvel;
using namespace morvel::test;

namespace {

class Progress : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        seams::setThrottle(std::chrono::milliseconds(40));
    }
    void TearDown() override
    {
        seams::setThrottle(std::chrono::milliseconds(0));
        WindowTest::TearDown();
    }
    // Calls `step` once the progress window is on screen (polling, never a fixed delay).
    void whenProgressShows(std::function<void(ProgressWindow*)> step)
    {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, step] {
            auto* dialog = qobject_cast<ProgressWindow*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible() &&
                !dialog->findChild<QLabel*>(QStringLiteral("lblCount"))->text().isEmpty()) {
                poll->deleteLater();
                step(dialog);
            }
        });
        poll->start(20);
    }
    void clickCancel(ProgressWindow* dialog)
    {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnAnuluj")), Qt::LeftButton);
    }
    std::string big = randomBytes(24 * kTransformBlock); // 24 throttled blocks
};

} // namespace

TEST_F(Progress, ASlowRunShowsItsProgressAndCancelKeepsTheSource)
{
    writeFile(work / "big.bin", big);
    createWindow();
    click(BitDodaj());
    QString count, bytes;
    bool mainTookInput = false;
    whenProgressShows([&](ProgressWindow* dialog) {
        count = dialog->findChild<QLabel*>(QStringLiteral("lblCount"))->text();
        bytes = dialog->findChild<QLabel*>(QStringLiteral("lblBytes"))->text();
        // The main window takes no input while the run works.
        QTest::mouseClick(BitWymazuj(), Qt::LeftButton);
        QTest::keyClick(FileLb(), Qt::Key_Escape);
        form->close(); // the title bar's close button
        mainTookInput = fieldCount() == 0 || form.isNull();
        clickCancel(dialog);
    });
    click(bitSzyfruj());

    EXPECT_EQ(count, QStringLiteral("1 / 1"));
    // The whole file's size, whatever the block: 24 blocks of 128 KiB are 3,0 MiB.
    const QString total = QString::number(24.0 * kTransformBlock / (1 << 20), 'f', 1).replace(u'.', u',');
    EXPECT_TRUE(bytes.endsWith(QStringLiteral(" z ") + total + QStringLiteral(" MiB"))) << bytes.toStdString();
    EXPECT_FALSE(mainTookInput);
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(listDir(work.path()), (std::vector<std::string>{"big.bin"})) << "no temporary is left";
    EXPECT_EQ(readFile(work / "big.bin"), big);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << "a cancel is not an error";
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("Przerwano kodowanie.\r\nUkończono plików: 0 z 1; pozostałe są bez zmian.")})
        << "the user learns what the cancel left";
    EXPECT_EQ(fieldCount(), 1) << "the entry not done stays";
    EXPECT_EQ(fieldCurrentRow(), 0);
    EXPECT_TRUE(bitSzyfruj()->isEnabled()) << "the buttons follow the entry left, so the user can go on";
    EXPECT_FALSE(bitRozszyfruj()->isEnabled());
    EXPECT_EQ(Edit1()->text(), QStringLiteral("uzo"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the progress window is gone";
}

TEST_F(Progress, TheLastPhaseSaysItWritesToTheDisk)
{
    writeFile(work / "big.bin", big);
    createWindow();
    click(BitDodaj());
    QStringList lefts; // every text "Pozostało:" showed, in order
    QString phase;     // what the last phase says of itself
    bool cancelOffered = true;
    whenProgressShows([&](ProgressWindow* dialog) {
        auto* poll = new QTimer(dialog);
        QObject::connect(poll, &QTimer::timeout, dialog, [&, dialog] {
            const QString left = dialog->findChild<QLabel*>(QStringLiteral("lblLeft"))->text();
            if (lefts.isEmpty() || lefts.constLast() != left)
                lefts << left;
            if (left == QStringLiteral("Zapisywanie na dysk…")) {
                phase = dialog->findChild<QLabel*>(QStringLiteral("lblPhase"))->text();
                cancelOffered = dialog->findChild<QPushButton*>(QStringLiteral("btnAnuluj"))->isEnabled();
            }
        });
        poll->start(10);
    });
    click(bitSzyfruj());

    // It says what is left to do, and that Anuluj can no longer stop it, rather than taking a click it ignores.
    EXPECT_TRUE(phase.startsWith(QStringLiteral("Wszystkie pliki są przetworzone"))) << phase.toStdString();
    EXPECT_TRUE(phase.endsWith(QStringLiteral("Tego nie można już przerwać."))) << phase.toStdString();
    EXPECT_FALSE(cancelOffered);

    ASSERT_FALSE(lefts.isEmpty());
    EXPECT_EQ(lefts.constLast(), QStringLiteral("Zapisywanie na dysk…")) << lefts.join(u'|').toStdString();
    EXPECT_EQ(lefts.count(QStringLiteral("Zapisywanie na dysk…")), 1) << "once there, it stays";
    EXPECT_EQ(listDir(work.path()), (std::vector<std::string>{"BIG.BIN.zak"}));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Zakończono kodowanie")));
}

TEST_F(Progress, CancelBetweenFilesKeepsTheDoneOnesDone)
{
    const int n = 30; // one throttled block each: well over the half second before the window shows
    for (int i = 1; i <= n; ++i)
        writeFile(work / ("f" + std::to_string(i)), randomBytes(kTransformBlock));
    createWindow();
    click(BitDodaj());
    const auto entries = fieldEntries(); // in the field's (and the run's) order: F1, F10, F11, ...
    whenProgressShows([&](ProgressWindow* dialog) { clickCancel(dialog); });
    click(bitSzyfruj());

    // The entries of the files done have gone; the rest stay, the first selected, ready to go on.
    const int stopped = n - fieldCount();
    ASSERT_GT(stopped, 0) << "the window showed after half a second, when some files were done";
    ASSERT_LT(stopped, n);
    EXPECT_EQ(fieldEntries(), std::vector<std::string>(entries.begin() + stopped, entries.end()));
    EXPECT_EQ(fieldCurrentRow(), 0);
    EXPECT_TRUE(bitSzyfruj()->isEnabled());
    const auto files = listDir(work.path());
    for (int i = 0; i < n; ++i) {
        std::string lower = entries[i];
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string expected = i < stopped ? entries[i] + ".zak" : lower;
        EXPECT_EQ(std::count(files.begin(), files.end(), expected), 1) << expected << ", stopped at " << stopped;
    }
    EXPECT_EQ(files.size(), static_cast<std::size_t>(n)) << "no temporary and no half-done pair";
    EXPECT_TRUE(dialogs.errors.isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("Ukończono plików: %1 z %2;").arg(stopped).arg(n)))
        << dialogs.messages[0].toStdString();
    // The file list catches up with what the run did once the run has ended.
    EXPECT_EVENTUALLY_EQ(FileLb()->itemNames(), files);
}

// Anuluj clicked once every file is transformed, before the last phase takes the button away, can stop
// nothing: the run completes, and the message says the click came too late and that every file is done.
TEST_F(Progress, ACancelTooLateToStopIsToldWithTheCompletion)
{
    seams::setThrottle(std::chrono::milliseconds(0));
    for (const char* name : {"a", "b", "c"})
        writeFile(work / name, ""); // no bytes: nothing else takes the button away in the gap
    std::atomic<bool> held{false}, clicked{false};
    seams::setHoldBeforeLastPhase([&] {
        held = true;
        for (int i = 0; i < 1000 && !clicked; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    createWindow();
    click(BitDodaj());
    QString left;
    whenProgressShows([&](ProgressWindow* dialog) {
        auto* poll = new QTimer(dialog);
        QObject::connect(poll, &QTimer::timeout, dialog, [&, poll, dialog] {
            if (!held)
                return;
            poll->stop();
            clickCancel(dialog);
            left = dialog->findChild<QLabel*>(QStringLiteral("lblLeft"))->text();
            clicked = true;
        });
        poll->start(10);
    });
    click(bitSzyfruj());
    seams::setHoldBeforeLastPhase({});

    EXPECT_TRUE(clicked);
    EXPECT_EQ(left, QStringLiteral("przerywanie…")) << "the click was taken";
    EXPECT_EQ(listDir(work.path()), (std::vector<std::string>{"A.zak", "B.zak", "C.zak"}));
    EXPECT_TRUE(dialogs.errors.isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0], completionMessage(Direction::Encrypt, 3, work.path()) + QStringLiteral("\r\n\r\n") +
                                       lateCancelMessage(Direction::Encrypt));
    EXPECT_EQ(fieldCount(), 0);
}

// Each phase shows only the rows it has something true for: while the run looks at its files, no file,
// count, bytes, speed or time left; once it works, all of them.
TEST_F(Progress, EachPhaseShowsOnlyTheRowsItCanFill)
{
    writeFile(work / "big.bin", big);
    std::atomic<bool> released{false};
    seams::setHoldBeforePlanning([&] {
        for (int i = 0; i < 1000 && !released; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    createWindow();
    click(BitDodaj());
    const auto shownRows = [](ProgressWindow* dialog) {
        QStringList shown;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->isVisible())
                shown << label->objectName();
        shown.sort();
        return shown;
    };
    QStringList planning, working;
    QString phase;
    auto* poll = new QTimer(form);
    QObject::connect(poll, &QTimer::timeout, poll, [&] {
        auto* dialog = qobject_cast<ProgressWindow*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (!released) {
            phase = dialog->findChild<QLabel*>(QStringLiteral("lblPhase"))->text();
            planning = shownRows(dialog);
            released = true;
        } else if (working.isEmpty() && !dialog->findChild<QLabel*>(QStringLiteral("lblSpeed"))->text().isEmpty()) {
            working = shownRows(dialog);
            clickCancel(dialog);
        }
    });
    poll->start(10);
    click(bitSzyfruj());
    seams::setHoldBeforePlanning({});

    EXPECT_EQ(phase, QStringLiteral("Sprawdzanie plików przed rozpoczęciem…"));
    EXPECT_EQ(planning, QStringList{QStringLiteral("lblPhase")});
    EXPECT_EQ(working,
              (QStringList{QStringLiteral("captionBytes"), QStringLiteral("captionCount"),
                           QStringLiteral("captionFile"), QStringLiteral("captionLeft"), QStringLiteral("captionSpeed"),
                           QStringLiteral("lblBytes"), QStringLiteral("lblCount"), QStringLiteral("lblFile"),
                           QStringLiteral("lblLeft"), QStringLiteral("lblSpeed")}));
    EXPECT_EQ(readFile(work / "big.bin"), big);
}

// Empty files are work too: the bar moves and the time left is told, where counting bytes alone
// showed 0 % and nothing for the whole run.
TEST_F(Progress, ARunOfEmptyFilesMovesTheBar)
{
    const int n = 60; // each throttled as it starts: well over the half second before the window shows
    for (int i = 1; i <= n; ++i)
        writeFile(work / ("e" + std::to_string(i)), "");
    createWindow();
    click(BitDodaj());
    std::vector<int> bars;
    QString left;
    whenProgressShows([&](ProgressWindow* dialog) {
        auto* poll = new QTimer(dialog);
        QObject::connect(poll, &QTimer::timeout, dialog, [&, dialog] {
            bars.push_back(dialog->findChild<QProgressBar*>(QStringLiteral("bar"))->value());
            const QString now = dialog->findChild<QLabel*>(QStringLiteral("lblLeft"))->text();
            if (!now.isEmpty() && left.isEmpty())
                left = now;
        });
        poll->start(50);
    });
    click(bitSzyfruj());

    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.errors.join(u'|').toStdString();
    ASSERT_GE(bars.size(), 3u);
    const int max = *std::max_element(bars.begin(), bars.end());
    EXPECT_GT(bars[bars.size() / 2], 0) << "the bar moved while the run went on";
    EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end())) << "it never went back";
    EXPECT_GT(max, bars.front());
    EXPECT_FALSE(left.isEmpty()) << "the time left was told";
}

TEST_F(Progress, TheProgressWindowSaysWhatRunsAndNamesTheFileAsItIs)
{
    const struct {
        const char* file;
        const char* button;
        const char* title;
    } cases[] = {
        {"Duży plik.bin", "bitSzyfruj", "Szyfrowanie…"},
        {"duży plik.bin.zak", "bitRozszyfruj", "Rozszyfrowywanie…"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeFile(dir / c.file, big);
        changeDir(dir.path());
        createWindow();
        click(BitDodaj());
        QString title, file;
        whenProgressShows([&](ProgressWindow* dialog) {
            title = dialog->windowTitle();
            file = dialog->findChild<QLabel*>(QStringLiteral("lblFile"))->text();
            clickCancel(dialog);
        });
        click(control<QPushButton>(c.button));
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(file, QString::fromUtf8(c.file)) << "the real name, not the field's upper-cased entry";
        delete form.data();
        changeDir(work.path());
    }
}

TEST_F(Progress, DuringARunNoShortcutMenuOrHelpReactsBeforeTheProgressWindowShows)
{
    writeFile(work / "big.bin", big);
    createWindow();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    click(BitDodaj());
    bool tried = false;
    int modalsDuringRun = -1;
    bool menuDuringRun = true;
    auto* poll = new QTimer(form);
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        // The run has begun (the hourglass) and its progress window is not up yet.
        if (!QApplication::overrideCursor() || qobject_cast<ProgressWindow*>(QApplication::activeModalWidget()))
            return;
        poll->stop();
        tried = true;
        QTest::keyClick(FileLb(), Qt::Key_F1);
        QTest::keyClick(FileLb(), Qt::Key_E, Qt::AltModifier);
        QTest::mouseClick(form->menuBar(), Qt::LeftButton, {},
                          form->menuBar()->actionGeometry(menuItem("mnuHelp")).center());
        modalsDuringRun = dialogs.modalCount;
        menuDuringRun = QApplication::activePopupWidget() != nullptr;
    });
    poll->start(5);
    click(bitSzyfruj());

    ASSERT_TRUE(tried);
    EXPECT_FALSE(menuDuringRun) << "no menu opened";
    EXPECT_EQ(modalsDuringRun, 0) << "no help window";
    EXPECT_EQ(dialogs.modalCount, 0);
    ASSERT_EQ(dialogs.messages.size(), 1) << "the run went on to its end";
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Zakończono kodowanie")));

    // After the run the keys work again: the window takes its activation back from the progress window
    // (offscreen, as without a window manager, nothing else gives it back).
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    dialogs.onModal = [](QDialog& d) { return d.result(); };
    QTest::keyClick(FileLb(), Qt::Key_F1);
    EXPECT_EQ(dialogs.modalCount, 1);
}

TEST_F(Progress, EscOrClosingTheProgressWindowCancelsAndNeverClosesTheMainWindow)
{
    const std::function<void(ProgressWindow*)> ways[] = {
        [](ProgressWindow* dialog) { dialog->close(); },
        [](ProgressWindow* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); },
    };
    createWindow();
    for (const auto& way : ways) {
        writeFile(work / "big.bin", big);
        FileLb()->refresh();
        click(BitDodaj());
        whenProgressShows(way);
        click(bitSzyfruj());
        ASSERT_FALSE(form.isNull());
        QTest::qWait(50);
        EXPECT_FALSE(form.isNull());
        EXPECT_EQ(listDir(work.path()), (std::vector<std::string>{"big.bin"}));
        EXPECT_TRUE(dialogs.errors.isEmpty());
    }
}

// The progress window waits 0.2 s: a run done by then shows none. The run's own time is the disk's
// (a sync waits for whatever else the machine writes), so what is checked is that no window comes sooner.
TEST_F(Progress, AFastRunShowsNoProgressWindow)
{
    seams::setThrottle(std::chrono::milliseconds(0));
    writeFile(work / "small", "s");
    createWindow();
    click(BitDodaj());
    QElapsedTimer sinceClick;
    qint64 shownAfter = -1; // ms from the click to the progress window, -1: none
    auto* poll = new QTimer(form);
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (shownAfter < 0 && qobject_cast<ProgressWindow*>(QApplication::activeModalWidget()))
            shownAfter = sinceClick.elapsed();
    });
    poll->start(5);
    sinceClick.start();
    click(bitSzyfruj());
    EXPECT_TRUE(shownAfter < 0 || shownAfter >= 200) << "shown " << shownAfter << " ms after the click";
    EXPECT_EQ(dialogs.messages.size(), 1);
}
