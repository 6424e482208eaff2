#pragma once

#include "multipart_form_parser.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>

#include <functional>

class QSslSocket;

// One upload as it arrived: the request line and headers, the multipart parts with the first
// bytes of each body, and the sizes.
struct StandinUpload {
    QByteArray method;
    QString path;
    QString query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray keptBody; // the first bytes of the raw body
    qint64 bodySize = 0;
    bool multipartReadable = false;
    QList<MultipartStreamReader::Part> parts;

    QByteArray header(const QByteArray &name) const;
    const MultipartStreamReader::Part *part(const QString &name, bool isFile) const;
};

// An HTTPS server of its own for large uploads: the body is read as it arrives and never held
// whole (a 200 MB or 2 GB file costs the stand-in no more memory than a small one). Each
// connection carries one request and is closed after its reply.
class StandinUploadServer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kKeptBytes = 64 * 1024;
    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;

    // Hands over a whole reply as it goes on the wire; may be called later (held replies).
    using Respond = std::function<void(const QByteArray &wire)>;
    using Handler = std::function<void(const StandinUpload &upload, Respond respond)>;

    explicit StandinUploadServer(QObject *parent = nullptr);
    bool start(const QSslConfiguration &tls, quint16 port, QString *error);
    quint16 port() const;
    QString origin() const; // "https://127.0.0.1:<port>"
    void setHandler(Handler handler) { handler_ = std::move(handler); }

    // Stops reading each body after `bytes` until resume(): the sender stalls mid-upload, as
    // it does on a slow line. Negative: never pause (the default).
    void pauseAfter(qint64 bytes);
    void resume();
    // Uploads whose sender went away before the whole body arrived.
    int abortedUploads() const { return aborted_; }

Q_SIGNALS:
    void bodyStarted();
    void uploadAborted();

private:
    class Connection;
    void accept();

    QSslServer server_;
    Handler handler_;
    qint64 pauseAfter_ = -1;
    int aborted_ = 0;
    QList<QPointer<Connection>> connections_;
};
