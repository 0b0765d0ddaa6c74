/*
 * Fetches one HTTPS address and waits for the answer in a local event loop, so the caller gets a
 * plain true or false while events are still handled. Timeout, refused redirect, oversized body
 * and abandon() all end the wait by aborting the reply.
 */
#include "update/UpdateConnection.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

bool isHttpsAddress(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

UpdateConnection::UpdateConnection() : m_manager(std::make_unique<QNetworkAccessManager>()) {}

UpdateConnection::~UpdateConnection()
{
    abandon();
}

bool UpdateConnection::SendSync(const QString& method, const QString& address, int timeoutSeconds,
                                QByteArray& body)
{
    // Reset before the checks, so a refused call leaves an empty body and status 0.
    body.clear();
    m_status = 0;
    m_abandoned = false;
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (m_reply || method != QLatin1String("GET") || !isHttpsAddress(url))
        return false;

    QNetworkRequest request(url);
    // With this policy a redirect waits until redirectAllowed is emitted, which the handler below
    // does only for HTTPS targets.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (m_ssl)
        request.setSslConfiguration(*m_ssl);

    QNetworkReply* reply = m_manager->get(request);
    m_reply = reply;
    bool failed = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&failed, reply] {
        failed = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&failed, reply](const QUrl& to) {
        if (isHttpsAddress(to)) {
            emit reply->redirectAllowed();
        } else {
            failed = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&failed, reply] {
        if (reply->bytesAvailable() > kMaxBodyBytes) {
            failed = true;
            reply->abort();
        }
    });
    deadline.start(m_deadlineOverrideMs > 0 ? m_deadlineOverrideMs : timeoutSeconds * 1000);
    // If the reply has already finished, its quit came before exec() and the loop would never end.
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // Errors below the content range are the transport's (connection, TLS,
    // proxy); an HTTP error status still brings an answer.
    const bool answered = status > 0 && (error == QNetworkReply::NoError ||
                                         error >= QNetworkReply::ContentAccessDenied);
    // A 404 counts as answered: the call returns true with its status and body.
    if (!failed && !m_abandoned && answered) {
        // Asking for one byte over the limit tells a body of exactly kMaxBodyBytes from a longer
        // one.
        body = reply->read(kMaxBodyBytes + 1);
        if (body.size() > kMaxBodyBytes || !reply->atEnd())
            failed = true;
    }
    m_reply = nullptr;
    reply->deleteLater();
    if (failed || m_abandoned || !answered) {
        body.clear();
        return false;
    }
    m_status = status;
    return true;
}

void UpdateConnection::Disconnect()
{
    m_manager->clearConnectionCache();
}

void UpdateConnection::abandon()
{
    // Set before abort(), which emits finished and lets SendSync go on to read the flag.
    m_abandoned = true;
    if (m_reply)
        m_reply->abort();
}
