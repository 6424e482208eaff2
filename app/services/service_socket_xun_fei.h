#pragma once

#include "core/async/future.h"
#include "services/model_xun_fei_iat.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QWebSocket>

#include <optional>

struct AsrConfig;

// The one client of the cloud dictation service: keeps the account and address (build
// settings, replaced by the server's enciphered configuration), signs and opens the connection,
// sends the first frame and the audio frames, and publishes every answer as a ModelXunFeiIAT.
// The signed address, the API key and the decipher key are never logged or shown. The home
// index reaches it once it exists: the application root makes it at start-up.
class ServiceSocketXunFei : public QObject {
    Q_OBJECT
public:
    static ServiceSocketXunFei &instance();

    void applyAsrConfig(const std::optional<AsrConfig> &config);
    // Opens a new signed connection (closing any earlier one) and sends the first frame;
    // completes when it is sent or the attempt failed (the failure is reported here).
    Future<Unit> initIAT();
    void sendMessage(const QString &text);
    Future<Unit> close();
    // True while a connection is open and has sent its first frame.
    bool isOpen() const;

    static QString formatToHttpDate(const QDateTime &time);
    // The address with authorization, date and host, each percent-encoded by hand.
    static QString signedUrl(const QString &url, const QString &host, const QString &apiKey,
                             const QString &apiSecret, const QDateTime &time);

    QString apiKey;
    QString apiSecret;
    QString url;
    QString host;
    QString appId;

Q_SIGNALS:
    // Every frame received, for any number of listeners.
    void resultReceived(const ModelXunFeiIAT &frame);
    // The connection could not be opened, failed or was closed by the service (not by
    // close()). toldUser: the toast this client showed about it, empty when it showed none.
    void channelEnded(const QString &toldUser);

private:
    ServiceSocketXunFei();
    static ServiceSocketXunFei *_internal();

    QString _orKeep(const QString &serverValue, const QString &current) const;
    static std::optional<QString> _decrypt(const QString &text, const QString &key);
    QString redacted(QString text) const;
    void onData(const QString &text);
    void onError();
    void onDone();
    // `reason` is told in words; the toolkit's text of the failure, if any, goes to the log.
    void failInit(QWebSocket *socket, const QString &reason, const Future<Unit> &done,
                  const QString &toolkitText = {});

    QPointer<QWebSocket> channel;
    QString signedAddress_;
    Future<Unit> opening_;
};
