#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>

// A certificate authority and a server certificate for 127.0.0.1, made with
// the openssl command line in a temporary folder for this run only.
struct TestCertificates {
    QTemporaryDir dir;
    QSslCertificate ca;
    QSslCertificate server;
    QSslKey serverKey;
    QString error; // why they could not be made; empty when they were

    TestCertificates();
    bool ok() const { return error.isEmpty(); }
    // The client's TLS settings: the system's with the test authority added.
    QSslConfiguration clientTrustingCa() const;
};

// An HTTPS server on 127.0.0.1 that answers every request with the status,
// headers and body it is given, or not at all.
class TestHttpsServer : public QObject {
    Q_OBJECT
public:
    explicit TestHttpsServer(const TestCertificates& certs);

    int port() const { return int(m_server.serverPort()); }
    QString url(const QString& path = QStringLiteral("/resources/downloadversion.txt")) const;

    int status = 200;
    QByteArray body;
    QByteArray extraHeaders; // each line ended by CR LF
    bool silent = false;     // accept, then never answer
    int requests = 0;

private:
    void serve(QTcpSocket* socket);
    QSslServer m_server;
};
