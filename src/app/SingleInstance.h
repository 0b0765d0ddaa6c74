#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

// One editor per user: a second start hands its files to the running editor
// over a local socket and ends. An empty hand-over brings the editor to the
// front. Only a socket of the same user is ever handed a file.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket's full path in a folder that only this user can reach:
    // $XDG_RUNTIME_DIR, else a folder of the user's own in the temporary
    // folder, made on first use. Empty when neither is safe to use; the
    // editor then runs without hand-overs.
    static QString defaultServerName();

    // True when a running editor confirmed that it took the files (made
    // absolute first); the caller then ends.
    bool handOver(const QStringList& files, int timeoutMs = 3000);
    // Starts answering later starts; false when the socket cannot be made.
    bool listen();
    bool isListening() const;

signals:
    // Raised from the event loop, once per hand-over.
    void documentsReceived(const QStringList& files);

private:
    void acceptConnections();

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};
