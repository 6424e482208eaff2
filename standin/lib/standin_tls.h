#pragma once

#include <QSslConfiguration>
#include <QString>

// The server side of TLS for every stand-in service: the certificate and key that the build's
// test CA issued for 127.0.0.1 / localhost.
class StandinTls {
public:
    // Loads "<certDir>/<name>.pem" and "<certDir>/<name>.key"; an error text when either fails.
    static QSslConfiguration serverConfiguration(const QString &certDir, QString *error,
                                                 const QString &name = QStringLiteral("server"));
};
