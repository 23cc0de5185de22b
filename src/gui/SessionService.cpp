#include "gui/SessionService.h"

#include "gui/IncomingFiles.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <unistd.h>

namespace morvel {
namespace {

// A window that does not answer within this time is taken to be hung: the new start opens its own.
constexpr int kHandoverTimeoutMs = 10000;

QString activationTokenOf(const QVariantMap& platformData)
{
    // Wayland's xdg-activation token, or X11's startup notification id.
    for (const char* key : {"activation-token", "desktop-startup-id"}) {
        const QString token = platformData.value(QLatin1String(key)).toString();
        if (!token.isEmpty())
            return token;
    }
    return {};
}

} // namespace

SessionService::SessionService(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , bus_(std::move(bus))
{
}

SessionService::~SessionService()
{
    if (registered_) {
        bus_.unregisterService(QLatin1String(kBusName));
        bus_.unregisterObject(QLatin1String(kBusPath));
    }
}

SessionService::Start SessionService::start()
{
    if (!bus_.isConnected())
        return Start::NoBus;
    // The object first, so that no call finds the name without it.
    if (!bus_.registerObject(QLatin1String(kBusPath), this, QDBusConnection::ExportScriptableSlots))
        return Start::NoBus;
    if (!bus_.registerService(QLatin1String(kBusName))) {
        bus_.unregisterObject(QLatin1String(kBusPath));
        // Taken by another start, or refused by the bus: either way this start has no name of its own.
        return bus_.interface() && bus_.interface()->isServiceRegistered(QLatin1String(kBusName)).value()
                   ? Start::Taken
                   : Start::NoBus;
    }
    registered_ = true;
    return Start::Owner;
}

void SessionService::setReceiver(Receiver receiver)
{
    receiver_ = std::move(receiver);
    for (auto& [paths, token] : std::exchange(early_, {}))
        receiver_(paths, token);
}

bool SessionService::callerIsThisUser()
{
    if (!calledFromDBus())
        return true;
    // The session bus lets only its user connect; asking it who called keeps that true if it is ever shared.
    const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
    if (uid.isValid() && uid.value() == ::getuid())
        return true;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Morvel przyjmuje pliki tylko od swojego użytkownika."));
    return false;
}

void SessionService::Activate(const QVariantMap& platformData)
{
    if (callerIsThisUser())
        deliver({}, platformData);
}

void SessionService::Open(const QStringList& uris, const QVariantMap& platformData)
{
    if (!callerIsThisUser())
        return;
    std::vector<std::string> paths;
    for (const QString& uri : uris) {
        // Names of local files only: anything else handed over is passed by, never opened or run.
        if (std::optional<std::string> path = localPathOf(uri.toUtf8()))
            paths.push_back(std::move(*path));
    }
    deliver(std::move(paths), platformData);
}

void SessionService::ActivateAction(const QString&, const QVariantList&, const QVariantMap& platformData)
{
    // The program has no actions of its own; the window comes forward, as for Activate.
    Activate(platformData);
}

void SessionService::deliver(std::vector<std::string> paths, const QVariantMap& platformData)
{
    const QString token = activationTokenOf(platformData);
    if (receiver_)
        receiver_(paths, token);
    else
        early_.emplace_back(std::move(paths), token);
}

bool handToRunningWindow(const QDBusConnection& bus, const std::vector<std::string>& paths)
{
    QVariantMap platformData;
    for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QString token = qEnvironmentVariable(variable);
        if (!token.isEmpty()) {
            platformData.insert(QStringLiteral("activation-token"), token);
            platformData.insert(QStringLiteral("desktop-startup-id"), token);
        }
    }
    QStringList uris;
    for (const std::string& path : paths)
        uris.push_back(fileUri(path));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kBusName), QLatin1String(kBusPath), QStringLiteral("org.freedesktop.Application"),
        uris.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open"));
    if (uris.isEmpty())
        call << platformData;
    else
        call << uris << platformData;
    call.setAutoStartService(false); // the window that owns the name, never a new one started by the bus
    const QDBusMessage reply = bus.call(call, QDBus::Block, kHandoverTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

QString fileUri(const std::string& path)
{
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    return QStringLiteral("file://") + QString::fromLatin1(bytes.toPercentEncoding("/"));
}

} // namespace morvel
