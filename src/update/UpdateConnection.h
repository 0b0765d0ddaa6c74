#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>

#include <memory>
#include <optional>

class QEventLoop;
class QNetworkAccessManager;

// The update check's HTTPS client: one GET at a time that the caller waits
// for. The request runs under a local event loop with a total deadline;
// certificates are checked, redirects are followed only to https, and an
// answer is read up to a size limit.
class UpdateConnection {
public:
    static constexpr qint64 kMaxBodyBytes = 64 * 1024;

    UpdateConnection();
    ~UpdateConnection();
    UpdateConnection(const UpdateConnection&) = delete;
    UpdateConnection& operator=(const UpdateConnection&) = delete;

    // Sends the request and waits at most timeoutSeconds in all (the
    // deadline override when set). True when the server answered: body
    // holds the answer whatever its status. False when the address is no
    // https address, the method is not GET, or the connection, the
    // certificate, a redirect, the deadline or the size limit ended it.
    bool SendSync(const QString& method, const QString& address, int timeoutSeconds, QByteArray& body);
    // The HTTP status of the last answer; 0 when none came.
    int HTTPStatusCode() const { return m_status; }
    // Drops any open connection to the server.
    void Disconnect();
    // Ends a running request at once, as a failure (the window is closed).
    void abandon();
    bool isRunning() const { return m_reply != nullptr; }

    // Replaces the system's TLS settings (tests trust their own authority).
    void setSslConfiguration(const QSslConfiguration& configuration) { m_ssl = configuration; }
    // A shorter total deadline in milliseconds (tests); 0 restores the caller's.
    void setDeadlineOverrideMs(int ms) { m_deadlineOverrideMs = ms; }

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::optional<QSslConfiguration> m_ssl;
    QPointer<QNetworkReply> m_reply;
    int m_status = 0;
    int m_deadlineOverrideMs = 0;
    bool m_abandoned = false;
};
