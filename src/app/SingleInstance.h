#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

// One editor per user: a second start hands its files to the running editor
// over a local socket and ends. An empty hand-over brings the editor to the
// front.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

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
