#pragma once

#include <QSslConfiguration>
#include <QString>

// The server side of TLS for the real-time stand-ins: the certificate and key made by the
// build's test CA ("server" for 127.0.0.1 and localhost, "rogue-server" from an untrusted CA),
// read from the folder in NORVA_TEST_CA_DIR unless one is given.
class RealtimeTls {
public:
    static QSslConfiguration serverConfiguration(const QString &name = QStringLiteral("server"),
                                                 const QString &folder = {});
};
