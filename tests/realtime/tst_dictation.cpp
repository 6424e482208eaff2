/*
 * Takes the dictation client from its pure helpers (date format, signed address, enciphered
 * settings) to live sessions with a dictation server on loopback TLS. The client is one shared
 * instance whose address, keys and channel outlast a test, so the session cases first close it and
 * point it at their own server. A failed connection does not fail the future of initIAT: the tests
 * read the outcome from the log, the toasts and the server's signals. Spies are therefore created
 * before the step they watch, and several cases search the log for keys that must not appear
 * there.
 */
#include "api_server.h"
#include "core/api/url_query_text.h"
#include "core/utils/manual_clock.h"
#include "core/utils/toast_layer.h"
#include "models/asr_config.h"
#include "realtime/dictation_server.h"
#include "realtime/realtime_tls.h"
#include "realtime_fixture.h"
#include "services/service_socket_xun_fei.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimeZone>

namespace {
const DictationAccount kAccount{QStringLiteral("a1b2c3d4"),
                                QStringLiteral("0123456789abcdef0123456789abcdef"),
                                QStringLiteral("c2VjcmV0LXNlY3JldC1zZWNyZXQtc2VjcmV0")};
const QString kDecipherKey = QStringLiteral("k3y-Of-Twelv");

QString encipher(const QString &plain) {
    return StandinApiServer::encipher(plain, kDecipherKey);
}

// The client pointed at a stand-in service with the given account.
void pointAt(ServiceSocketXunFei &client, const DictationServer &server,
             const DictationAccount &account = kAccount) {
    // The channel of an earlier test may still be open on the shared client, so it is closed
    // before the address changes. host includes the port and url is built from it, so the two name
    // the same server.
    client.close();
    client.host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    client.url = QStringLiteral("wss://") + client.host + QStringLiteral("/v2/iat");
    client.apiKey = account.apiKey;
    client.apiSecret = account.apiSecret;
    client.appId = account.appId;
}

// Joins the first candidate of each word group. Absent parts add nothing, so a frame without a
// result gives an empty string.
QString wordsOf(const ModelXunFeiIAT &frame) {
    QString text;
    if (frame.result && frame.result->ws)
        for (const auto &ws : *frame.result->ws)
            if (ws.cw && !ws.cw->isEmpty())
                text += ws.cw->first().w.value_or(QString());
    return text;
}

// The samples travel as Base64 because JSON text cannot hold raw bytes; that alphabet also needs
// no JSON escapes. Status 1 differs from the 0 of the opening frame, which the client sends by
// itself.
QString audioFrame(const QByteArray &pcm) {
    return QStringLiteral(
               R"({"data":{"status":1,"format":"audio/L16;rate=16000","encoding":"raw","audio":"%1"}})")
        .arg(QString::fromLatin1(pcm.toBase64()));
}
} // namespace

class TestDictation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatsHttpDates_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("expected");
        // The month, hour, minute and second have one digit here as well, so 9:7:2 has to come out
        // as 09:07:02.
        QTest::newRow("two-digit-day") << QDateTime(QDate(2030, 3, 5), QTime(9, 7, 2), Qt::UTC)
                                       << "Tue, 05 Mar 2030 09:07:02 GMT";
        QTest::newRow("example") << QDateTime(QDate(2030, 8, 1), QTime(1, 53, 21), Qt::UTC)
                                 << "Thu, 01 Aug 2030 01:53:21 GMT";
        // 09:53:21 at eight hours ahead of UTC is 01:53:21 GMT, the same instant as in the row
        // above.
        QTest::newRow("local-time-converted")
            << QDateTime(QDate(2030, 8, 1), QTime(9, 53, 21), QTimeZone(8 * 3600))
            << "Thu, 01 Aug 2030 01:53:21 GMT";
    }
    void formatsHttpDates() {
        QFETCH(QDateTime, time);
        QFETCH(QString, expected);
        QCOMPARE(ServiceSocketXunFei::formatToHttpDate(time), expected);
    }

    void percentEncodesTheSignedQuery() {
        // Base64 text can contain "+", "/" and "=". A bare "+" is read as a space by form-style
        // decoding, which would change a signature, so each of them has to be escaped, and a space
        // becomes %20 instead of "+".
        QCOMPARE(percentEncodedQuery({{QStringLiteral("v"), QStringLiteral("a+b/c=d e,")}}),
                 QStringLiteral("v=a%2Bb%2Fc%3Dd%20e%2C"));
        // A key of 31 characters pads the Base64 authorization with "=".
        const QDateTime time(QDate(2030, 3, 5), QTime(9, 7, 2), Qt::UTC);
        // The time is an argument, so the signed address can be checked against fixed text. In its
        // date the comma becomes %2C, each space %20 and each colon %3A.
        const QString url =
            ServiceSocketXunFei::signedUrl(QStringLiteral("wss://h/v2/iat"), QStringLiteral("h"),
                                           kAccount.apiKey.left(31), kAccount.apiSecret, time);
        // Everything after the first "?"; the part before its first "&" is the authorization,
        // whose padding must show as %3D.
        const QString query = url.section(QLatin1Char('?'), 1);
        QVERIFY2(query.section(QLatin1Char('&'), 0, 0).endsWith(QLatin1String("%3D")),
                 qPrintable(query));
        QVERIFY(!query.contains(QLatin1Char('+')) && !query.contains(QLatin1Char('/')) &&
                !query.contains(QLatin1Char(' ')));
        QVERIFY(query.contains(
            QStringLiteral("&date=Tue%2C%2005%20Mar%202030%2009%3A07%3A02%20GMT&host=h")));
    }

    void appliesTheEncipheredConfiguration() {
        RealtimeEnvironment env;
        // The values below are enciphered with this key, so it has to be set before they are
        // applied.
        env.setSetting("DECIPHER_KEY", kDecipherKey);
        auto &client = ServiceSocketXunFei::instance();
        // Each field starts with a known old value, which makes a kept field distinguishable from
        // a replaced one. The instance is shared, so nothing can be assumed about what it held
        // before.
        client.apiKey = QStringLiteral("old-key");
        client.apiSecret = QStringLiteral("old-secret");
        client.url = QStringLiteral("wss://old/v2/iat");
        client.host = QStringLiteral("old");
        client.appId = QStringLiteral("old-app");
        AsrConfig config;
        config.apiKey = QString(); // empty: kept
        config.apiSecret = encipher(QStringLiteral("new-secret"));
        config.url = encipher(QStringLiteral("  wss://new/v2/iat \n")); // trimmed
        // "*" is outside the Base64 alphabet, so this value cannot be decoded. One bad field must
        // not stop the others from being applied.
        config.host = QStringLiteral("not*base64");                     // kept
        config.appid = encipher(QStringLiteral("   ")); // empty after trimming: kept
        client.applyAsrConfig(config);
        QCOMPARE(client.apiKey, QStringLiteral("old-key"));
        QCOMPARE(client.apiSecret, QStringLiteral("new-secret"));
        QCOMPARE(client.url, QStringLiteral("wss://new/v2/iat"));
        QCOMPARE(client.host, QStringLiteral("old"));
        QCOMPARE(client.appId, QStringLiteral("old-app"));
        // No configuration at all changes nothing.
        client.applyAsrConfig(std::nullopt);
        QCOMPARE(client.apiSecret, QStringLiteral("new-secret"));
        // 0xFF and 0xFE never occur in UTF-8. This value is valid Base64 and can be deciphered, so
        // it is the decoding to text that has to reject it and keep the old secret.
        const QByteArray invalidUtf8 = QByteArray("\xff\xfe", 2);
        QByteArray ciphered = invalidUtf8;
        // Enciphered by hand, since the helper takes a QString, which cannot carry these bytes.
        // The index into the key stays in range because the value is two bytes long and the key is
        // longer.
        for (qsizetype i = 0; i < ciphered.size(); ++i)
            ciphered[i] = char(ciphered[i] ^ kDecipherKey.toUtf8()[i]);
        config = AsrConfig{};
        config.apiSecret = QString::fromLatin1(ciphered.toBase64());
        client.applyAsrConfig(config);
        QCOMPARE(client.apiSecret, QStringLiteral("new-secret"));
    }

    void dictatesOverTls() {
        TestFolders folders;
        RealtimeEnvironment env;
        DictationServer server(kAccount, RealtimeTls::serverConfiguration());
        QVERIFY(server.listen(QHostAddress::LocalHost));
        auto &client = ServiceSocketXunFei::instance();
        pointAt(client, server);
        // All three spies exist before initIAT, because the opening frame goes out without a
        // further call from the test.
        QSignalSpy first(&server, &DictationServer::firstFrameReceived);
        QSignalSpy audio(&server, &DictationServer::audioReceived);
        QSignalSpy results(&client, &ServiceSocketXunFei::resultReceived);

        QVERIFY(waitFor(client.initIAT()).ok());
        QTRY_COMPARE(first.size(), 1);
        // The opening frame carries the account and the options but no audio. Both sides are
        // parsed JSON, so the order of the keys is irrelevant.
        QCOMPARE(
            QJsonDocument(first.first().at(0).toJsonObject()).toJson(QJsonDocument::Compact),
            QJsonDocument::fromJson(
                R"({"common":{"app_id":"a1b2c3d4"},"business":{"language":"zh_cn","domain":"iat","accent":"mandarin","vad_eos":1000,"dwa":"wpgs","ptt":0},"data":{"status":0,"format":"audio/L16;rate=16000","encoding":"raw"}})")
                .toJson(QJsonDocument::Compact));

        // At 16000 samples of two bytes a second on one channel, 3200 bytes are 1600 samples, or
        // 100 ms of sound.
        const QByteArray pcm(3200, '\x01');
        client.sendMessage(audioFrame(pcm));
        client.sendMessage(audioFrame(pcm));
        // Two audio frames bring two results. Their words form the sentence only when joined in
        // order, and status 2 stands on the last one.
        QTRY_COMPARE(results.size(), 2);
        QCOMPARE(audio.first().at(0).toByteArray(), pcm);
        const auto firstResult = results.at(0).at(0).value<ModelXunFeiIAT>();
        const auto lastResult = results.at(1).at(0).value<ModelXunFeiIAT>();
        QCOMPARE(wordsOf(firstResult) + wordsOf(lastResult), QStringLiteral("你好世界"));
        QCOMPARE(lastResult.status, std::optional<qint64>(2));
        // The signed address holds the key and the authorization, so logging the address would be
        // caught here as well as logging the fields.
        for (const QString &hidden :
             {kAccount.apiKey, kAccount.apiSecret, QStringLiteral("authorization=")})
            QVERIFY2(!env.log().contains(hidden), qPrintable(hidden));
        client.close();
    }

    void errorFrameHasNoResult() {
        TestFolders folders;
        RealtimeEnvironment env;
        DictationServer server(kAccount, RealtimeTls::serverConfiguration());
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // Replaces the server's answers with a single error frame, set before the client connects.
        server.setScript({DictationServer::errorFrame(10165, QStringLiteral("invalid handle"))});
        auto &client = ServiceSocketXunFei::instance();
        pointAt(client, server);
        QSignalSpy results(&client, &ServiceSocketXunFei::resultReceived);
        QVERIFY(waitFor(client.initIAT()).ok());
        client.sendMessage(audioFrame("ab"));
        QTRY_COMPARE(results.size(), 1);
        const auto frame = results.first().at(0).value<ModelXunFeiIAT>();
        // An error frame still arrives through resultReceived, so receivers must cope with a frame
        // that has neither result nor status. Written back as JSON, the missing status becomes
        // null while the missing result is left out.
        QVERIFY(!frame.result && !frame.status);
        QCOMPARE(frame.toJson().toJson(), QByteArray(R"({"status":null})"));
        client.close();
    }

    void refusedConnectionsAreReportedWithoutSecrets_data() {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<int>("skewSeconds");
        QTest::addColumn<int>("status");
        // The first row signs with another secret at the right time and gets 401. The second signs
        // correctly but an hour (3600 seconds) in the past and gets 403.
        QTest::newRow("wrong-secret") << "d3Aegbhnt3DkapO0KLgeh41gKXKmR4OelX==" << 0 << 401;
        QTest::newRow("stale-date") << kAccount.apiSecret << -3600 << 403;
    }
    void refusedConnectionsAreReportedWithoutSecrets() {
        QFETCH(QString, secret);
        QFETCH(int, skewSeconds);
        QFETCH(int, status);
        TestFolders folders;
        RealtimeEnvironment env;
        env.setSetting("DECIPHER_KEY", kDecipherKey);
        ManualClockScope clock;
        // The client's signature includes the date, so the clock is moved before initIAT signs.
        clock.clock().setNow(QDateTime::currentDateTimeUtc().addSecs(skewSeconds));
        DictationServer server(kAccount, RealtimeTls::serverConfiguration());
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QSignalSpy refused(&server, &DictationServer::refused);
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        auto &client = ServiceSocketXunFei::instance();
        pointAt(client, server, {kAccount.appId, kAccount.apiKey, secret});
        // Closing the failed channel writes nothing on its closed connection.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("device not open")));
        // A refused connection still finishes the future successfully; a caller cannot detect the
        // failure from it.
        QVERIFY(waitFor(client.initIAT()).ok());
        // No wait is needed: the client can only learn of the refusal after the server has sent
        // it, and by then the signal has been emitted.
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().at(0).toInt(), status);
        // The user reads the reason in words; the toolkit's text is in the log line only.
        QVERIFY2(env.log().contains(
                     QStringLiteral("E: 初始化讯飞接口websocket连接失败服务器拒绝了连接 (")),
                 qPrintable(env.log()));
        QVERIFY(!env.log().contains(QStringLiteral("}")));
        QCOMPARE(toasts.size(), 1);
        const QString toast = toasts.first().at(0).toString();
        QCOMPARE(toast, QStringLiteral("语音识别服务连接异常服务器拒绝了连接"));
        // Closing and draining come before the search, so that anything logged while the channel
        // is torn down is searched too.
        client.close();
        drainEvents();
        for (const QString &hidden :
             {kAccount.apiKey, secret, kDecipherKey, QStringLiteral("authorization=")}) {
            QVERIFY2(!env.log().contains(hidden), qPrintable(hidden));
            QVERIFY(!toast.contains(hidden));
        }
    }

    void refusesAnAddressWithoutTls() {
        TestFolders folders;
        RealtimeEnvironment env;
        auto &client = ServiceSocketXunFei::instance();
        client.close();
        // The scheme is the only thing under test, so no server is started. The key is set so that
        // the log check at the end has something to find if the address or the fields were logged.
        client.url = QStringLiteral("ws://127.0.0.1:9/v2/iat");
        client.apiKey = kAccount.apiKey;
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        QVERIFY(waitFor(client.initIAT()).ok());
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(),
                 QStringLiteral("语音识别服务连接异常服务地址不是 wss"));
        QVERIFY(!env.log().contains(kAccount.apiKey));
    }

    void secondInitReplacesTheFirst() {
        TestFolders folders;
        RealtimeEnvironment env;
        DictationServer server(kAccount, RealtimeTls::serverConfiguration());
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QSignalSpy connections(&server, &DictationServer::connected);
        QSignalSpy audio(&server, &DictationServer::audioReceived);
        auto &client = ServiceSocketXunFei::instance();
        pointAt(client, server);
        // The second call starts while the first is still connecting. Both futures have to finish,
        // or whoever waits on the replaced one would hang.
        const auto first = client.initIAT();
        const auto second = client.initIAT();
        QVERIFY(waitFor(first).ok());
        QVERIFY(waitFor(second).ok());
        client.sendMessage(audioFrame("x"));
        QTRY_COMPARE(audio.size(), 1);
        // Gives a second copy of the frame time to arrive before the count is checked again; two
        // live channels would show as 2.
        drainEvents();
        // At most two, not exactly two: the first attempt may be replaced before it reaches the
        // server.
        QVERIFY(connections.size() <= 2);
        QCOMPARE(audio.size(), 1);

        client.close();
        client.sendMessage(audioFrame("y")); // nothing is sent, nothing fails
        drainEvents();
        QCOMPARE(audio.size(), 1);
    }

    void serviceClosingIsReported() {
        TestFolders folders;
        RealtimeEnvironment env;
        DictationServer server(kAccount, RealtimeTls::serverConfiguration());
        QVERIFY(server.listen(QHostAddress::LocalHost));
        auto &client = ServiceSocketXunFei::instance();
        pointAt(client, server);
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        QVERIFY(waitFor(client.initIAT()).ok());
        // The client can be ready before the server holds its socket, and closeAll would then have
        // nothing to close.
        QTRY_VERIFY(!server.findChildren<QWebSocket *>().isEmpty());
        // 4002 lies in the 4000 to 4999 range that WebSocket leaves to applications, so it cannot
        // be confused with a code of the protocol itself. The same number has to reach both the
        // toast and the log.
        server.closeAll(4002);
        QTRY_VERIFY(toasts.contains(QVariantList{QStringLiteral("xf识别语音done:4002")}));
        QVERIFY(
            env.log().contains(QStringLiteral("E: onDone断开==》closed by the service===4002")));
        client.sendMessage(audioFrame("late")); // the closed channel drops it
        client.close();
    }

    // A connection that breaks without the closing handshake has no close code: the user is
    // told of the broken connection, never of a close code the service did not send.
    void aDropWithoutCloseCodeShowsNoCloseToast() {
        TestFolders folders;
        RealtimeEnvironment env;
        DictationServer server(kAccount, RealtimeTls::serverConfiguration());
        QVERIFY(server.listen(QHostAddress::LocalHost));
        auto &client = ServiceSocketXunFei::instance();
        pointAt(client, server);
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        QVERIFY(waitFor(client.initIAT()).ok());
        QTRY_VERIFY(!server.findChildren<QWebSocket *>().isEmpty());
        // Breaks the connection instead of closing it, so the client receives no close frame.
        server.dropAll();
        QTRY_VERIFY(toasts.contains(QVariantList{QStringLiteral("连接异常，请检查网络")}));
        // A close toast might come after the one just seen, so pending events run before the list
        // is searched.
        drainEvents();
        for (const QList<QVariant> &toast : std::as_const(toasts))
            QVERIFY2(!toast.at(0).toString().startsWith(QStringLiteral("xf识别语音done:")),
                     qPrintable(toast.at(0).toString()));
        // The pattern applies from here to the end of this test, so it watches the client closing
        // a channel that is already gone.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("device not open")));
        client.close();
        drainEvents();
    }

    void untrustedCertificateIsLogged() {
        TestFolders folders;
        RealtimeEnvironment env;
        // This certificate does not come from the CA that the environment trusts, so the handshake
        // has to fail on the client's side.
        DictationServer server(kAccount,
                               RealtimeTls::serverConfiguration(QStringLiteral("rogue-server")));
        QVERIFY(server.listen(QHostAddress::LocalHost));
        auto &client = ServiceSocketXunFei::instance();
        pointAt(client, server);
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("device not open")));
        QVERIFY(waitFor(client.initIAT()).ok());
        // The warning names the host with its port and the issuer, so the log tells which server
        // presented the certificate. The toast gives only the reason.
        QVERIFY2(env.log().contains(
                     QStringLiteral("W: [TLS][WS][讯飞] 证书校验失败 host=127.0.0.1:%1 issuer=")
                         .arg(server.port())),
                 qPrintable(env.log()));
        QVERIFY(
            env.log().contains(QStringLiteral("E: 初始化讯飞接口websocket连接失败证书校验失败")));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(),
                 QStringLiteral("语音识别服务连接异常证书校验失败"));
        client.close();
        drainEvents();
    }
};

QTEST_MAIN(TestDictation)
#include "tst_dictation.moc"
