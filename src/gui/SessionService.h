// SessionService: one window per user session. The first start owns the program's name on the session bus
// and takes, through org.freedesktop.Application, the files that later starts hand over; a later start hands
// its files to it and ends.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace morvel {

// The program's name on the bus: the desktop file's name, as org.freedesktop.Application wants it.
inline constexpr char kBusName[] = "org.morvel.Morvel";
inline constexpr char kBusPath[] = "/org/morvel/Morvel";

class SessionService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    // Handed-over files (absolute paths, byte for byte) and the token that lets the window raise itself.
    using Receiver = std::function<void(const std::vector<std::string>& paths, const QString& activationToken)>;

    explicit SessionService(QDBusConnection bus, QObject* parent = nullptr);
    ~SessionService() override;

    enum class Start {
        Owner, // this start owns the name: it shows the window
        Taken, // another start owns it: hand the files over
        NoBus, // no session bus: the window starts on its own, as it always did
    };
    Start start();

    // Where the files go; calls that came before it are handed on at once.
    void setReceiver(Receiver receiver);

public Q_SLOTS:
    // org.freedesktop.Application. Calls come only from this user's session bus; the URIs are taken as the
    // names of local files and nothing else.
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData);
    Q_SCRIPTABLE void ActivateAction(const QString& action, const QVariantList& parameter,
                                     const QVariantMap& platformData);

private:
    bool callerIsThisUser();
    void deliver(std::vector<std::string> paths, const QVariantMap& platformData);

    QDBusConnection bus_;
    bool registered_ = false;
    Receiver receiver_;
    std::vector<std::pair<std::vector<std::string>, QString>> early_;
};

// Hands `paths` (absolute) to the window that owns the name on `bus`, with this start's activation token.
// True when the window took them; false when no window answered in time.
bool handToRunningWindow(const QDBusConnection& bus, const std::vector<std::string>& paths);

// A file: URI for `path`, every byte that needs it percent-encoded, so that any name survives the trip.
QString fileUri(const std::string& path);

} // namespace morvel
