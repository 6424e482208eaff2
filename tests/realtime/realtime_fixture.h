#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QSslServer;

// Points the program's build settings at servers on 127.0.0.1 that use the test CA, and
// captures the log. One per test case: settings, trust and log folder are reset on the way out.
class RealtimeEnvironment {
public:
    RealtimeEnvironment();
    ~RealtimeEnvironment();

    // Sets NORVA_<name> and reloads the build settings and the TLS trust.
    void setSetting(const char *name, const QString &value);
    // Everything logged since this environment was made.
    QString log() const;

private:
    QTemporaryDir logDir_;
    QList<QByteArray> setNames_;
};

// An HTTPS server for routes under test, on a free port of 127.0.0.1.
struct TlsHttpServer {
    explicit TlsHttpServer(const QString &certificate = QStringLiteral("server"));
    QString hostAndPort() const;

    QHttpServer http;
    QSslServer *tcp;
};
