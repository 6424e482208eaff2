/*
 * Plays a phone on the relay over a TLS web socket. open() connects with a signed address and
 * waits; from then on arriving messages are unpacked into a list that tags(), count() and last()
 * read. The list grows only while the event loop runs, so a test has to wait between an action and
 * its check.
 */
#include "phone_client.h"

#include "services/web_socket_manager.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>

PhoneClient::PhoneClient(quint16 relayPort, const QString &phone)
    : port_(relayPort)
    , phone_(phone) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replaces the default authorities, so only a certificate that chains to ca.pem is accepted;
    // it must be set before the socket opens.
    tls.setCaCertificates(QSslCertificate::fromPath(
        QDir(qEnvironmentVariable("NORVA_TEST_CA_DIR")).filePath(QStringLiteral("ca.pem"))));
    socket_.setSslConfiguration(tls);
    connect(&socket_, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        // Other types, and text that is not a JSON object, are dropped; only the inner data is
        // kept.
        if (message.value(QStringLiteral("type")).toString() == QLatin1String("message"))
            received_ << message.value(QStringLiteral("data")).toObject();
    });
}

bool PhoneClient::open() {
    const QString address = QStringLiteral("wss://127.0.0.1:%1/socket").arg(port_);
    socket_.open(WebSocketManager::signedAddress(address, phone_,
                                                 QDateTime::currentSecsSinceEpoch(), "1.0.0"));
    return QTest::qWaitFor([this] { return isOpen(); }, 10000);
}

void PhoneClient::send(const QJsonObject &data) {
    // The object goes out as given, without the type and data wrapper that incoming messages have.
    socket_.sendTextMessage(QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
}

QStringList PhoneClient::tags() const {
    QStringList names;
    for (const QJsonObject &data : received_)
        names << data.value(QStringLiteral("tag")).toString();
    return names;
}

QJsonObject PhoneClient::last(const QString &tag) const {
    for (auto it = received_.crbegin(); it != received_.crend(); ++it)
        if (it->value(QStringLiteral("tag")).toString() == tag)
            return *it;
    return {};
}
