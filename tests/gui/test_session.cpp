// One window per user session: a second start of the real program hands its files to the open window over a
// private session bus and ends with status 0; files handed over during a run join the field after it.
#include "support/WindowFixture.h"

#include "core/run/Transform.h"
#include "gui/EncryptionField.h"
#include "gui/ProgressWindow.h"
#include "gui/RunThrottle.h"
#include "gui/SessionService.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// A session bus of the test's own: nothing of the caller's desktop is reached, and it ends with the tests.
class PrivateBus {
public:
    bool start()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return false;
        process_.start(daemon,
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!process_.waitForStarted(10000))
            return false;
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
        }
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
        return !address_.isEmpty();
    }
    ~PrivateBus()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }
    const QString& address() const { return address_; }

private:
    QProcess process_;
    QString address_;
};

PrivateBus* bus = nullptr;

class SessionHandover : public WindowTest {
protected:
    static void SetUpTestSuite()
    {
        bus = new PrivateBus;
        if (!bus->start()) {
            delete bus;
            bus = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete bus;
        bus = nullptr;
    }

    void SetUp() override
    {
        if (!bus)
            GTEST_SKIP() << "no dbus-daemon for a private session bus (Debian package dbus; scripts/deps test)";
        WindowTest::SetUp();
    }
    // The window, and its side of the bus as the program sets it up, on the private bus.
    void openWindow()
    {
        createWindow();
        connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus->address(), connectionName));
        ASSERT_TRUE(connection->isConnected());
        service = std::make_unique<SessionService>(*connection);
        ASSERT_EQ(service->start(), SessionService::Start::Owner);
        service->setReceiver([this](const std::vector<std::string>& paths, const QString& token) {
            if (form)
                form->receiveHandedFiles(paths, token);
        });
    }
    void TearDown() override
    {
        service.reset();
        if (connection) {
            connection.reset();
            QDBusConnection::disconnectFromBus(connectionName);
        }
        seams::setThrottle(std::chrono::milliseconds(0));
        if (bus)
            WindowTest::TearDown();
    }

    // Starts the real program in `folder` with `arguments`, on the private bus and without a display.
    void startSecond(QProcess& second, const std::string& folder, const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->address());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("token-of-the-second-start"));
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(QString::fromStdString(folder));
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(QStringLiteral(MORVEL_PROGRAM), arguments);
    }
    // Waits with the event loop running, so that the window answers the second start meanwhile.
    static bool endsWithStatusZero(QProcess& second)
    {
        if (!QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 30000)) {
            second.kill();
            second.waitForFinished();
            return false;
        }
        return second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
    }

    // The files the field's entries were made from.
    std::vector<std::string> fieldPaths() const
    {
        std::vector<std::string> paths;
        for (int i = 0; i < fieldCount(); ++i)
            paths.emplace_back(form->encryptionField()->pathAt(i));
        return paths;
    }
    // Waits, the event loop running, until the field holds `paths` (in the field's own order); false when it
    // never does.
    bool fieldBecomes(std::vector<std::string> paths) const
    {
        std::sort(paths.begin(), paths.end());
        return QTest::qWaitFor(
            [&] {
                std::vector<std::string> now = fieldPaths();
                std::sort(now.begin(), now.end());
                return now == paths;
            },
            10000);
    }

    const QString connectionName = QStringLiteral("morvel-test-session");
    std::unique_ptr<QDBusConnection> connection;
    std::unique_ptr<SessionService> service;
};

} // namespace

TEST_F(SessionHandover, ASecondStartHandsItsFilesToTheOpenWindowAndEnds)
{
    const std::string other = work / "other";
    ::mkdir(other.c_str(), 0755);
    writeFile(other + "/a.txt", "a");
    writeFile(other + "/-b.txt", "b");
    writeFile(other + "/\xc5\xbc\xc3\xb3\xc5\x82w.txt", "c"); // "żółw.txt"
    openWindow();
    const std::string directoryBefore = TForm1::labelPath(Label1());

    QProcess second;
    startSecond(second, other,
                {QStringLiteral("a.txt"), QStringLiteral("brak.txt"), QStringLiteral("żółw.txt"), QStringLiteral("--"),
                 QStringLiteral("-b.txt")});
    EXPECT_TRUE(endsWithStatusZero(second)) << "the second start did not end with status 0";

    const std::vector<std::string> handed{other + "/a.txt", other + "/\xc5\xbc\xc3\xb3\xc5\x82w.txt",
                                          other + "/-b.txt"};
    EXPECT_TRUE(fieldBecomes(handed)) << testing::PrintToString(fieldPaths());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages.isEmpty(); }, 10000));
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.front().contains(QStringLiteral("brak.txt")) &&
                dialogs.messages.front().contains(QStringLiteral("nie istnieje")))
        << dialogs.messages.front().toStdString();
    EXPECT_EQ(TForm1::labelPath(Label1()), directoryBefore) << "as a drop: the working directory stays";
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(SessionHandover, ASecondStartWithoutFilesBringsTheWindowForwardAndEnds)
{
    openWindow();
    form->showMinimized();
    QProcess second;
    startSecond(second, work.path(), {});
    EXPECT_TRUE(endsWithStatusZero(second));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isMinimized(); }, 10000));
    EXPECT_EQ(fieldCount(), 0);
}

TEST_F(SessionHandover, FilesHandedOverDuringARunJoinTheFieldWhenItEnds)
{
    seams::setThrottle(std::chrono::milliseconds(40));
    // 128 throttled blocks: seconds of run, for a second start even under the sanitizers.
    writeFile(work / "big.bin", randomBytes(128 * kTransformBlock));
    openWindow();
    click(BitDodaj());
    ASSERT_EQ(fieldCount(), 1);
    const std::string hand = work / "hand";
    ::mkdir(hand.c_str(), 0755);
    writeFile(hand + "/later.txt", "later");

    bool handedOver = false;
    int entriesDuringTheRun = -1;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        auto* progress = qobject_cast<ProgressWindow*>(QApplication::activeModalWidget());
        if (!progress || !progress->isVisible())
            return;
        poll->deleteLater();
        QProcess second;
        startSecond(second, hand, {QStringLiteral("later.txt")});
        handedOver = endsWithStatusZero(second);
        QTest::qWait(300); // the window has had its chance to add them too early
        entriesDuringTheRun = fieldCount();
        QTest::mouseClick(progress->findChild<QPushButton*>(QStringLiteral("btnAnuluj")), Qt::LeftButton);
    });
    poll->start(20);
    click(bitSzyfruj());

    EXPECT_TRUE(handedOver) << "the second start waits for no run: it ends at once with status 0";
    EXPECT_EQ(entriesDuringTheRun, 1) << "the run's field was changed while it worked";
    EXPECT_TRUE(fieldBecomes({"big.bin", hand + "/later.txt"})) << testing::PrintToString(fieldPaths());
    EXPECT_EQ(dialogs.messages.size(), 1) << "the cancel's message only";
}

TEST_F(SessionHandover, OnlyLocalFilesAreTakenFromTheBus)
{
    // Another program on the session bus may name anything: only file: URIs of this machine are names.
    writeFile(work / "x.txt", "x");
    writeFile(work / "nie\xb3utf8", "y"); // a name that is not UTF-8 travels byte for byte
    openWindow();
    QDBusConnection caller = QDBusConnection::connectToBus(bus->address(), QStringLiteral("morvel-test-caller"));
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kBusName), QLatin1String(kBusPath),
                                       QStringLiteral("org.freedesktop.Application"), QStringLiteral("Open"));
    call << QStringList{QStringLiteral("http://example.org/x.txt"),
                        QStringLiteral("file://other-host") + QString::fromStdString(work / "x.txt"),
                        QStringLiteral("$(touch /tmp/morvel-ran)"), fileUri(work / "x.txt"),
                        fileUri(work / "nie\xb3utf8")}
         << QVariantMap();
    const QDBusMessage reply = caller.call(call, QDBus::BlockWithGui, 10000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_TRUE(fieldBecomes({work / "x.txt", work / "nie\xb3utf8"})) << testing::PrintToString(fieldPaths());
    EXPECT_FALSE(exists("/tmp/morvel-ran"));
    QDBusConnection::disconnectFromBus(QStringLiteral("morvel-test-caller"));
}
