#include "board_program.h"

#include "main/app_theme.h"
#include "widgets/board/board_bottom_bar.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QUrlQuery>

namespace BoardProgram {

namespace {
QString run(const QString &program, const QStringList &arguments) {
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QString signIn(const StandinProcess &standin) {
    QNetworkAccessManager network;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(
        QDir(qEnvironmentVariable("NORVA_TEST_CA_DIR")).filePath(QStringLiteral("ca.pem"))));
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(standin.port());
    const auto send = [&](QNetworkRequest request, const QByteArray *body) {
        request.setSslConfiguration(tls);
        QNetworkReply *reply = body ? network.post(request, *body) : network.get(request);
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(10000);
        reply->deleteLater();
        return reply;
    };
    QNetworkReply *captcha =
        send(QNetworkRequest(QUrl(base + QStringLiteral("/api/ajax/getCaptcha"))), nullptr);
    QUrl sms(base + QStringLiteral("/api/ajax/sendSms"));
    sms.setQuery(QUrlQuery{{QStringLiteral("phone"), standin.phone()},
                           {QStringLiteral("key"), QString::fromUtf8(captcha->rawHeader("key"))},
                           {QStringLiteral("code"), standin.captcha()}});
    send(QNetworkRequest(sms), nullptr);
    QNetworkRequest login(QUrl(base + QStringLiteral("/api/passport/pcLogin")));
    login.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("phone"), standin.phone()},
                                  {QStringLiteral("phoneCode"), standin.smsCode()},
                                  {QStringLiteral("deviceId"), QStringLiteral("board-test")},
                                  {QStringLiteral("deviceName"), QStringLiteral("board-test")}})
            .toJson();
    QNetworkReply *reply = send(login, &body);
    return QJsonDocument::fromJson(reply->readAll())
        .object()
        .value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("token"))
        .toString();
}

QJsonObject typed(const QJsonValue &value) {
    QString type = QStringLiteral("string");
    if (value.isBool())
        type = QStringLiteral("bool");
    else if (value.isDouble())
        type = value.toDouble() == double(value.toInteger()) ? QStringLiteral("int")
                                                             : QStringLiteral("double");
    return {{QStringLiteral("type"), type}, {QStringLiteral("value"), value}};
}
} // namespace

bool seedSignedIn(const StandinProcess &standin, const QString &home, const QJsonObject &values) {
    const QString token = signIn(standin);
    if (token.isEmpty())
        return false;
    QJsonObject entries{{QStringLiteral("token"), typed(token)}};
    for (auto it = values.begin(); it != values.end(); ++it)
        entries.insert(it.key(), typed(it.value()));
    QDir(home).mkpath(QStringLiteral("data/norva_desk"));
    QFile file(home + QStringLiteral("/data/norva_desk/preferences.json"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(
                   QJsonObject{{QStringLiteral("format"), 1}, {QStringLiteral("values"), entries}})
                   .toJson());
    return true;
}

QHash<QString, QString> opening(const QString &location) {
    return {{QStringLiteral("NORVA_START_LOCATION"), location}};
}

QImage grabWindow(const QString &window) {
    return QGuiApplication::primaryScreen()->grabWindow(window.toULongLong()).toImage();
}

QString windowInfo(const QString &window) {
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
}

QString windowProperty(const QString &window, const QString &property) {
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, property}).trimmed();
}

int brightPixels(const QImage &image, const QRect &area) {
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) > 180)
                ++count;
    return count;
}

QPoint chipCenter(const QSize &window, const QStringList &shown, const QString &label) {
    // The chips' widths come from the same fonts the program uses on this machine.
    QWidget root;
    AppTheme::apply(&root);
    int x = BoardBottomBarScrollRow::kInset;
    for (const QString &text : shown) {
        BoardBottomBarAction chip(text, Qt::white, false, {}, &root);
        const int width = chip.sizeHint().width();
        if (text == label)
            return QPoint(x + width / 2, window.height() - BoardBottomBar::kHeight / 2);
        x += width + BoardBottomBarScrollRow::kChipGap;
        if (text == QStringLiteral("切换台词"))
            x += 28 + BoardBottomBarScrollRow::kChipGap;
    }
    return {};
}

QPoint controlCenter(const QSize &window, int fromRight) {
    // 10 px from the edges, a 6 px inner margin, 32 x 32 buttons 2 px apart.
    return QPoint(window.width() - 10 - 6 - 16 - fromRight * 34, 10 + 4 + 16);
}

QJsonValue preference(const QString &preferences, const QString &key) {
    return QJsonDocument::fromJson(preferences.toUtf8())
        .object()
        .value(QStringLiteral("values"))
        .toObject()
        .value(key)
        .toObject()
        .value(QStringLiteral("value"));
}

} // namespace BoardProgram
