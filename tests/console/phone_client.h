#pragma once

#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QWebSocket>

// The phone's side of the relay for the window tests: a second client of the demo phone that
// records every command the desktop sends it and can answer late.
class PhoneClient : public QObject {
    Q_OBJECT
public:
    PhoneClient(quint16 relayPort, const QString &phone);
    bool open();
    bool isOpen() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    void send(const QJsonObject &data);

    QStringList tags() const;
    int count(const QString &tag) const { return int(tags().count(tag)); }
    QJsonObject last(const QString &tag) const;
    void clear() { received_.clear(); }

private:
    QWebSocket socket_;
    quint16 port_;
    QString phone_;
    QList<QJsonObject> received_;
};
