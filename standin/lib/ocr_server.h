#pragma once

#include <QHttpServer>
#include <QObject>
#include <QSslServer>

// The outside image-recognition service: POST "/appapi/ocr/upload" with a multipart "image" and
// the headers appId, timeStamp and sign. Its own port, its own envelope (code 1 = success).
// Canned replies are picked by a marker in the picture's file name: "[fail]" (a failure code),
// "[empty-pages]", "[no-pages]", "[no-conf]" and "[no-word-units]"; without one, two pages.
class StandinOcrServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString certDir;
        QString appId; // the id the caller must present
        quint16 port = 0;
    };

    explicit StandinOcrServer(QObject *parent = nullptr);
    bool start(const Options &options, QString *error);
    quint16 port() const { return tcp_->serverPort(); }
    QString uploadUrl() const;

    // The sign the service expects: Base64 of the hex MD5 of app id + time stamp.
    static QByteArray expectedSign(const QByteArray &appId, const QByteArray &timeStamp);

private:
    QHttpServerResponse upload(const QHttpServerRequest &request) const;

    Options options_;
    QHttpServer http_;
    QSslServer *tcp_; // owned by http_ once bound
};
