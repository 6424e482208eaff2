/*
 * Takes uploads over TLS, streams each body through a multipart reader and hands the result to a
 * handler. accept() wraps each socket in a Connection, which moves from head to body to answered.
 * readHead() parses the request, take() counts and feeds the body bytes, and the last byte
 * triggers the handler with a callback for the reply. Connections share the server's handler,
 * pause limit and abort count.
 */
#include "upload_server.h"

#include <QMetaObject>
#include <QSslSocket>
#include <QUrl>

#include <memory>

namespace {
// What the socket may hold unread: a paused body then backs up into the sender.
constexpr qint64 kSocketBufferBytes = 256 * 1024;

QByteArray simpleReply(int status, const QByteArray &reason) {
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Length: 0\r\n\r\n";
}

// One request per connection: the reply says so and the connection closes after it.
QByteArray closingReply(QByteArray wire) {
    // The header goes in right after the status line; a reply without a line end is left as it is.
    const qsizetype lineEnd = wire.indexOf("\r\n");
    if (lineEnd >= 0)
        wire.insert(lineEnd + 2, "Connection: close\r\n");
    return wire;
}
} // namespace

// The first match wins. An absent header gives an empty array, which readHead() then rejects as a
// length.
QByteArray StandinUpload::header(const QByteArray &name) const {
    for (const auto &pair : headers)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    return {};
}

// The pointer leads into parts, so it is valid only while this upload exists and parts is
// unchanged.
const MultipartStreamReader::Part *StandinUpload::part(const QString &name, bool isFile) const {
    for (const MultipartStreamReader::Part &candidate : parts)
        if (candidate.field.name == name && candidate.field.isFile == isFile)
            return &candidate;
    return nullptr;
}

// A child of its socket, so deleting the socket deletes it too; the server keeps only QPointers to
// it.
class StandinUploadServer::Connection : public QObject {
public:
    Connection(QSslSocket *socket, StandinUploadServer *server)
        : QObject(socket)
        , socket_(socket)
        , server_(server) {
        socket_->setReadBufferSize(kSocketBufferBytes);
        connect(socket_, &QSslSocket::readyRead, this, &Connection::read);
        connect(socket_, &QSslSocket::disconnected, this, [this] {
            // Only a loss during the body counts as aborted; once answered, a disconnect is the
            // normal end.
            if (stage_ == Stage::body) {
                ++server_->aborted_;
                Q_EMIT server_->uploadAborted();
            }
            socket_->deleteLater();
        });
    }

    // Two separate checks, because readHead() may move on to the body while more of it already
    // waits in the socket.
    void read() {
        if (stage_ == Stage::head)
            readHead();
        if (stage_ == Stage::body)
            readBody();
    }

private:
    enum class Stage { head, body, answered };

    void readHead() {
        // The limit keeps head_ at 64 KiB plus the four bytes of the blank line, however much has
        // arrived.
        head_ += socket_->read(kMaxHeadBytes + 4 - head_.size());
        const qsizetype end = head_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (head_.size() > kMaxHeadBytes)
                answer(simpleReply(431, "Request Header Fields Too Large"));
            return;
        }
        const QList<QByteArray> lines = head_.left(end).split('\n');
        const QList<QByteArray> request = lines.first().trimmed().split(' ');
        if (request.size() != 3)
            return answer(simpleReply(400, "Bad Request"));
        upload_.method = request[0];
        const QUrl target(QString::fromLatin1(request[1]));
        upload_.path = target.path();
        upload_.query = target.query(QUrl::FullyEncoded);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                upload_.headers.append(
                    {lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        bool numeric = false;
        contentLength_ = upload_.header("Content-Length").toLongLong(&numeric);
        if (!numeric || contentLength_ < 0)
            return answer(simpleReply(411, "Length Required"));
        reader_ = std::make_unique<MultipartStreamReader>(upload_.header("Content-Type"),
                                                          StandinUploadServer::kKeptBytes);
        const QByteArray start = head_.mid(end + 4);
        head_.clear();
        // The stage must change before take(), which may already set it to answered. take() also
        // runs with no bytes, since a Content-Length of 0 completes there.
        stage_ = Stage::body;
        take(start);
    }

    void readBody() {
        while (stage_ == Stage::body && socket_->bytesAvailable() > 0) {
            qint64 wanted = contentLength_ - upload_.bodySize;
            // With a limit of 100000 and 90000 bytes taken, at most 10000 more are read. The
            // difference can be negative, as bytes that came with the head ignore the limit.
            if (server_->pauseAfter_ >= 0)
                wanted = qMin(wanted, server_->pauseAfter_ - upload_.bodySize);
            if (wanted <= 0)
                return;
            take(socket_->read(qMin<qint64>(wanted, kSocketBufferBytes)));
        }
    }

    void take(const QByteArray &bytes) {
        // Checked before the size grows, so it fires once per upload, and not for an empty body.
        if (!bytes.isEmpty() && upload_.bodySize == 0)
            Q_EMIT server_->bodyStarted();
        upload_.bodySize += bytes.size();
        const qsizetype room = StandinUploadServer::kKeptBytes - upload_.keptBody.size();
        if (room > 0)
            upload_.keptBody += bytes.left(room);
        reader_->feed(bytes);
        if (upload_.bodySize < contentLength_)
            return;
        upload_.multipartReadable = reader_->finished();
        upload_.parts = reader_->parts();
        // Set before the handler runs, so a client leaving while the reply is held is not counted
        // as aborted.
        stage_ = Stage::answered;
        if (!server_->handler_)
            return answer(simpleReply(404, "Not Found"));
        // The reply may come after the socket is gone, so the callback holds a guarded pointer and
        // not this.
        QPointer<QSslSocket> socket = socket_;
        server_->handler_(upload_, [socket](const QByteArray &wire) {
            if (!socket || socket->state() != QAbstractSocket::ConnectedState)
                return;
            socket->write(closingReply(wire));
            socket->disconnectFromHost();
        });
    }

    void answer(const QByteArray &wire) {
        stage_ = Stage::answered;
        socket_->write(closingReply(wire));
        socket_->disconnectFromHost();
    }

    QSslSocket *socket_;
    StandinUploadServer *server_;
    Stage stage_ = Stage::head;
    QByteArray head_;
    qint64 contentLength_ = 0;
    StandinUpload upload_;
    std::unique_ptr<MultipartStreamReader> reader_;
};

StandinUploadServer::StandinUploadServer(QObject *parent)
    : QObject(parent) {
    // QSslServer queues a socket here once its handshake is done.
    connect(&server_, &QTcpServer::pendingConnectionAvailable, this, &StandinUploadServer::accept);
}

bool StandinUploadServer::start(const QSslConfiguration &tls, quint16 port, QString *error) {
    server_.setSslConfiguration(tls);
    if (!server_.listen(QHostAddress::LocalHost, port)) {
        *error = server_.errorString();
        return false;
    }
    return true;
}

quint16 StandinUploadServer::port() const {
    return server_.serverPort();
}

QString StandinUploadServer::origin() const {
    return QStringLiteral("https://127.0.0.1:%1").arg(port());
}

void StandinUploadServer::accept() {
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        auto *tls = qobject_cast<QSslSocket *>(socket);
        if (!tls) {
            socket->deleteLater();
            continue;
        }
        connections_.removeIf([](const QPointer<Connection> &c) { return c.isNull(); });
        auto *connection = new Connection(tls, this);
        connections_.append(connection);
        // Data may have arrived before readyRead was connected, and no further signal is certain
        // to come for it.
        connection->read();
    }
}

void StandinUploadServer::pauseAfter(qint64 bytes) {
    pauseAfter_ = bytes;
}

// A paused socket with a full buffer may send no new readyRead, so each live connection is told to
// read. The call is queued and checks the pointer again, as the connection can vanish in between.
void StandinUploadServer::resume() {
    pauseAfter_ = -1;
    for (const QPointer<Connection> &connection : std::as_const(connections_))
        if (connection)
            QMetaObject::invokeMethod(
                connection,
                [connection] {
                    if (connection)
                        connection->read();
                },
                Qt::QueuedConnection);
}
