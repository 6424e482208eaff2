// The service client against the stand-in: headers, envelope checks and their toasts, the
// signed-in-elsewhere flow, time-outs, certificate trust, redirects and uploads.
#include "core/api/dio_manager.h"
#include "core/api/request_interceptors.h"
#include "core/router/app_router.h"
#include "core/utils/custom_dialog.h"
#include "core/utils/manual_clock.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "standin_fixture.h"
#include "standin_tls.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>

// Test data columns keep their values in a QVariant, and rejectedRepliesBecomeToasts_data() has a
// column of this type.
Q_DECLARE_METATYPE(StandinFault)

namespace {
// Accepts connections and never answers: with tls, after the handshake; without, not even that.
class SilentServer : public QObject {
public:
    explicit SilentServer(bool tls) {
        if (tls) {
            QString error;
            // QSslServer derives from QTcpServer, so the code below treats both kinds alike. It
            // announces a connection only once the handshake is done, whereas the plain server
            // does so as soon as the TCP connection stands.
            auto *server = new QSslServer(this);
            server->setSslConfiguration(
                StandinTls::serverConfiguration(StandinFixture::caDir(), &error));
            server_ = server;
        } else {
            server_ = new QTcpServer(this);
        }
        server_->listen(QHostAddress::LocalHost);
        connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = server_->nextPendingConnection()) {
                ++connections;
                // The bytes of all connections end up in one buffer, which is never cleared. Tests
                // that send several requests to one server need different paths to tell them
                // apart.
                connect(socket, &QTcpSocket::readyRead, this,
                        [this, socket] { received += socket->readAll(); });
            }
        });
    }
    // The address says https even when the server has no TLS: the client then begins a handshake
    // that nobody answers, which is the state connectTimeout() needs.
    QString url(const QString &path = QStringLiteral("/x")) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(server_->serverPort()).arg(path);
    }
    QTcpServer *server_;
    int connections = 0;
    QByteArray received;
};

// A plain-HTTP server: whatever arrives is answered with an HTTP error page.
class PlainHttpServer : public QObject {
public:
    PlainHttpServer() {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // The first bytes to arrive are the client's opening TLS message. They are
                    // dropped, and the plain-text answer is something the client can't read as
                    // TLS.
                    socket->readAll();
                    socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
                    socket->disconnectFromHost();
                });
        });
    }
    // The scheme is https on purpose, because the client refuses http addresses before it connects
    // and would never reach this server.
    QString url() const {
        return QStringLiteral("https://127.0.0.1:%1/x").arg(server_.serverPort());
    }

private:
    QTcpServer server_;
};

QByteArray json(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The dialog is opened by the sign-out flow, which hands no pointer to the test, so it is searched
// for among all widgets. Hidden ones are skipped, since a closed dialog can exist until it is
// deleted. The null result lets QTRY_VERIFY poll for its appearance.
CustomDialog *openDialog() {
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *dialog = qobject_cast<CustomDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// openDialog() stops at the first match and can't reveal a second dialog, so the tests for "just
// one" and "none" count them.
int openDialogCount() {
    int count = 0;
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *dialog = qobject_cast<CustomDialog *>(widget); dialog && dialog->isVisible())
            ++count;
    return count;
}
} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StandinFixture> standin_;
    DioManager &dio() { return DioManager::getInstance(); }

private Q_SLOTS:
    void init() {
        standin_ = std::make_unique<StandinFixture>();
        QVERIFY2(standin_->started(), qPrintable(standin_->error()));
    }
    void cleanup() {
        appRouter().resetForTests();
        standin_.reset();
        // The environment belongs to the process and outlives the fixture. The next fixture sets
        // the variable again in its constructor.
        qunsetenv("NORVA_EXTRA_CA_FILE");
    }

    void headersFollowTheStoredToken_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed-in") << true;
        QTest::newRow("no-token") << false;
    }
    void headersFollowTheStoredToken() {
        QFETCH(bool, signedIn);
        const QString token = signedIn ? standin_->signInDemo() : QString();
        QVERIFY(waitFor(dio().get("/api/common/version")).ok());
        const auto sent = standin_->requestsTo("/api/common/version");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].header("platform"), QByteArray("windows"));
        QCOMPARE(sent[0].header("versioncode"), QByteArray("681"));
        // Without a stored token the header has to be missing altogether; an empty token header
        // would fail this check.
        QCOMPARE(sent[0].hasHeader("token"), signedIn);
        if (signedIn)
            QCOMPARE(sent[0].header("token"), token.toUtf8());
    }

    void rejectedRepliesBecomeToasts_data() {
        QTest::addColumn<StandinFault>("fault");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("toast");
        QTest::newRow("envelope-code-0")
            << StandinFault{200, json({{"code", 0}, {"msg", "标题不能为空"}})} << "标题不能为空"
            << "标题不能为空";
        QTest::newRow("status-500")
            << StandinFault{500, "oops", "text/plain"} << "500:服务器内部错误"
            << "500:服务器内部错误";
        // The status is judged before the envelope: this reply has a readable code 0 with the
        // message "x", yet the error is the one for status 201.
        QTest::newRow("status-201-code-0")
            << StandinFault{201, json({{"code", 0}, {"msg", "x"}})} << "201:服务器未知错误"
            << "201:服务器未知错误";
        QTest::newRow("status-503")
            << StandinFault{503, "busy", "text/plain"} << "503:服务器未知错误"
            << "503:服务器未知错误";
        // 201, 204 and 503 share the general text after their number, while 500 above has a text
        // of its own.
        QTest::newRow("status-204") << StandinFault{204, {}, "text/plain"} << "204:服务器未知错误"
                                    << "204:服务器未知错误";
        // From here on the reply itself is malformed. The caller gets an error, but the empty
        // toast column says that the user sees nothing.
        QTest::newRow("not-json") << StandinFault{200, "<html>busy</html>", "text/html"}
                                  << "服务器响应格式错误" << QString();
        QTest::newRow("envelope-without-code")
            << StandinFault{200, json({{"msg", ""}, {"data", QJsonObject()}})}
            << "服务器响应缺少 code" << QString();
        // A code sent as the text "1" is not converted to the number 1, so even a reply that
        // claims success is rejected as malformed.
        QTest::newRow("code-as-text") << StandinFault{200, json({{"code", "1"}, {"msg", "ok"}})}
                                      << "服务器响应格式错误" << QString();
    }
    void rejectedRepliesBecomeToasts() {
        QFETCH(StandinFault, fault);
        QFETCH(QString, error);
        QFETCH(QString, toast);
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        standin_->api().injectFault("/api/common/version", fault);
        const Result<HttpResponse> reply = waitFor(dio().get("/api/common/version"));
        QVERIFY(!reply.ok());
        QCOMPARE(reply.error(), error);
        // Pending events are delivered first, so that a toast shown late, or a second one, is
        // still counted.
        drainEvents();
        QCOMPARE(toasts.size(), toast.isEmpty() ? 0 : 1);
        if (!toast.isEmpty())
            QCOMPARE(toasts.first().first().toString(), toast);
    }

    // A broken or hostile service answers each start-up call with a message of a megabyte: the
    // caller still gets the whole text, but the toast and the log carry only its beginning.
    void aMegabyteMessageIsCutForTheToastAndTheLog() {
        QWidget window;
        window.resize(800, 600);
        ToastLayer::instance().setHost(&window);
        window.show();
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        // 1 << 20 is 1,048,576 characters. This character takes three bytes in UTF-8, so about 3
        // MB travel in each reply.
        const QString message(1 << 20, u'错');
        // The fixture has already logged by now, so growth is measured from here. Both sizes are
        // counted in characters of the decoded text, and three messages together may add fewer
        // than 65,536.
        const qsizetype logBefore = standin_->log().size();
        for (int i = 0; i < 3; ++i) {
            standin_->api().injectFault("/api/common/version",
                                        {200, json({{"code", 0}, {"msg", message}})});
            const Result<HttpResponse> reply = waitFor(dio().get("/api/common/version"));
            QVERIFY(!reply.ok());
            QCOMPARE(reply.error().size(), message.size());
        }
        QCOMPARE(toasts.size(), 3);
        for (const QList<QVariant> &toast : std::as_const(toasts)) {
            const QString text = toast.first().toString();
            // The ellipsis proves that the text was cut, and the limit of 400 characters includes
            // it.
            QVERIFY(text.endsWith(QStringLiteral("…")));
            QVERIFY(text.size() <= 400);
        }
        QVERIFY(ToastLayer::instance().currentText()->text().size() <= 400);
        QVERIFY2(standin_->log().size() - logBefore < 64 * 1024,
                 qPrintable(QString::number(standin_->log().size() - logBefore)));
        // The window is a local, so the toast layer has to let go of it before it is destroyed at
        // the end of the test.
        ToastLayer::instance().setHost(nullptr);
    }

    void unknownPathIs404() {
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        // No reply is injected here: the 404 comes from the test server's own handling of a path
        // it doesn't know.
        const Result<HttpResponse> reply = waitFor(dio().get("/api/no/such/path"));
        QCOMPARE(reply.error(), QStringLiteral("404:请求地址不存在"));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("404:请求地址不存在"));
    }

    void captchaAndSkipInterceptorPassWithoutEnvelope() {
        // The captcha call passes without any option, although its body is an image and no
        // envelope. For other paths the caller has to ask for this, as the second half does with
        // skipInterceptor.
        const Result<HttpResponse> captcha = waitFor(dio().get("/api/ajax/getCaptcha"));
        QVERIFY2(captcha.ok(), qPrintable(captcha.error()));
        QVERIFY(!captcha->header("key").isEmpty());
        QVERIFY(captcha->body.startsWith("\x89PNG"));

        standin_->api().injectFault("/api/common/version", {200, "not an envelope", "text/plain"});
        DioManager::GetOptions options;
        options.options.extra.insert("skipInterceptor", true);
        const Result<HttpResponse> raw = waitFor(dio().get("/api/common/version", options));
        QVERIFY(raw.ok());
        QCOMPARE(raw->body, QByteArray("not an envelope"));
    }

    void signedInElsewhereSignsOutOnce() {
        QWidget window;
        appRouter().buildRootNavigator(&window);
        window.show();
        standin_->signInDemo();
        // Pushed on top of the first page, so that the sign-out has one page to go back from. The
        // test ends on /home with nothing left to pop.
        appRouter().push(QStringLiteral("/login"));
        // Stored so that its removal can be seen at the end; the sign-out has to clear "user" as
        // well as "token".
        QVERIFY(
            waitFor(SystemAbility::saveLocalStorage("user", QStringLiteral("{\"user\":{}}"))).ok());
        int cleared = 0;
        RequestInterceptors::setClearUserHandler([&cleared] { ++cleared; });
        // User 1 is the one that signInDemo() issued its token for, so this ends the session the
        // client still believes in.
        standin_->api().signInElsewhere(1);
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);

        // All three calls are started before the first is waited for, so several rejections can
        // meet one sign-out. Each caller gets the error, yet only one dialog may open and the user
        // may be cleared only once.
        QList<Future<HttpResponse>> calls;
        for (int i = 0; i < 3; ++i)
            calls << dio().get("/api/passport/userinfo");
        for (const auto &call : calls) {
            const Result<HttpResponse> reply = waitFor(call);
            QCOMPARE(reply.error(), QStringLiteral("账号已在其他电脑登录"));
        }
        QTRY_VERIFY(openDialog());
        // Gives a second dialog the chance to open before they are counted; without this the count
        // could be taken too early.
        drainEvents();
        QCOMPARE(openDialogCount(), 1);
        QCOMPARE(cleared, 1);
        QCOMPARE(toasts.size(), 0);
        QVERIFY(SystemAbility::getLocalStorage<QString>(
            "token")); // removed only once the dialog closes

        QCOMPARE(appRouter().currentPath(), QStringLiteral("/login"));
        openDialog()->accept();
        // Closing the dialog only lets the sign-out go on. Page, token and user are settled once
        // signOutRunning() is false, so the checks below must wait for that.
        QTRY_VERIFY(!RequestInterceptors::signOutRunning());
        QCOMPARE(appRouter().currentPath(), QStringLiteral("/home")); // one page back
        QVERIFY(!appRouter().canPop());
        QVERIFY(!SystemAbility::getLocalStorage<QString>("token"));
        QVERIFY(!SystemAbility::getLocalStorage<QString>("user"));
        // The handler refers to the local counter, so it must not stay registered after the test.
        RequestInterceptors::setClearUserHandler({});
    }

    void signedInElsewhereWithoutTokenOnlyFails() {
        QWidget window;
        appRouter().buildRootNavigator(&window);
        int cleared = 0;
        RequestInterceptors::setClearUserHandler([&cleared] { ++cleared; });
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        // The same kind of rejection, but nobody is signed in. There is no session to end, so the
        // call fails and no dialog, toast or clearing follows.
        standin_->api().injectFault("/api/common/version",
                                    {200, json({{"code", 4001}, {"msg", "已在其他电脑登录"}})});
        QVERIFY(!waitFor(dio().get("/api/common/version")).ok());
        drainEvents();
        QCOMPARE(openDialogCount(), 0);
        QCOMPARE(toasts.size(), 0);
        QCOMPARE(cleared, 0);
        QVERIFY(!RequestInterceptors::signOutRunning());
        RequestInterceptors::setClearUserHandler({});
    }

    void connectionFailureTexts() {
        // Binding a port and closing it again yields a number on which nothing listens any more,
        // so the connection is refused at once and no time-out is involved.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        const Result<HttpResponse> refused =
            waitFor(dio().get(QStringLiteral("https://127.0.0.1:%1/api/common/version").arg(port)));
        QCOMPARE(refused.error(), QStringLiteral("网络连接失败"));
        // A failed connection is reported to the caller alone, unlike a bad status, which also
        // raises a toast.
        QCOMPARE(toasts.size(), 0);
    }

    void connectTimeout() {
        // Created before the call, so that the call's time limits run on the manual clock and the
        // test needn't really wait 20 seconds.
        ManualClockScope time;
        SilentServer silent(false); // accepts, never completes the TLS handshake
        const Future<HttpResponse> call = dio().get(silent.url());
        // The clock is moved only once the server has accepted the connection, so the time runs
        // out during the handshake and not before the attempt has begun.
        QTRY_COMPARE(silent.connections, 1);
        time.clock().advance(20 * 1000);
        QCOMPARE(waitFor(call).error(), QStringLiteral("网络超时"));
    }

    void receiveTimeoutIsNotACancel() {
        ManualClockScope time;
        SilentServer silent(true);
        const Future<HttpResponse> slow = dio().get(silent.url("/slow"));
        // The request must have arrived before time moves. While the connection is still being
        // made, the shorter connect limit applies, and a jump of 599 seconds would trigger that
        // one.
        QTRY_VERIFY(silent.received.contains("GET /slow"));
        drainEvents();
        // Approaches the limit from both sides: at 599 seconds the call is still open, and one
        // second more, 600 in all, ends it.
        time.clock().advance(599 * 1000);
        drainEvents();
        QVERIFY(!slow.isFinished());
        time.clock().advance(1000);
        QCOMPARE(waitFor(slow).error(), HttpText::receiveTimeout());

        // The second half ends a call by hand on the same server and expects a different text, so
        // a caller can tell a cancelled request from one that timed out.
        HttpCancelToken cancel;
        DioManager::GetOptions options;
        options.options.cancelToken = cancel;
        const Future<HttpResponse> cancelled = dio().get(silent.url("/cancelled"), options);
        QTRY_VERIFY(silent.received.contains("GET /cancelled"));
        // The options received this token earlier, and cancelling through the local variable still
        // reaches the running call.
        cancel.cancel();
        QCOMPARE(waitFor(cancelled).error(), HttpText::cancelled());
    }

    void untrustedCertificateIsRefusedAndLogged() {
        QString error;
        QSslServer rogue;
        // The certificate comes from the same folder but under another name, and the client has to
        // refuse it.
        rogue.setSslConfiguration(
            StandinTls::serverConfiguration(StandinFixture::caDir(), &error, "rogue-server"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(rogue.listen(QHostAddress::LocalHost));
        StandinFixture::applySettings(); // fresh network manager: no cached verdicts
        const Result<HttpResponse> reply = waitFor(dio().get(
            QStringLiteral("https://127.0.0.1:%1/api/common/version").arg(rogue.serverPort())));
        QCOMPARE(reply.error(), HttpText::badCertificate());
        // The log has to name host and port and say that the certificate was not allowed, so that
        // a refused connection can be traced to its server.
        const QString line =
            QStringLiteral("[TLS] 证书校验失败 host=127.0.0.1:%1 allow=false issuer=")
                .arg(rogue.serverPort());
        QVERIFY2(standin_->log().contains(line), qPrintable(standin_->log()));
        QVERIFY(standin_->log().contains(QStringLiteral("subject=127.0.0.1 valid=")));
    }

    void testCaIsTrustedOnlyThroughTheSetting() {
        // The same server is refused and then accepted, with nothing changed but this variable.
        // Each change needs applySettings(), since the clients otherwise keep the settings and TLS
        // state they have.
        qunsetenv("NORVA_EXTRA_CA_FILE");
        StandinFixture::applySettings();
        QCOMPARE(waitFor(dio().get("/api/common/version")).error(), HttpText::badCertificate());
        qputenv("NORVA_EXTRA_CA_FILE", (StandinFixture::caDir() + "/ca.pem").toUtf8());
        StandinFixture::applySettings();
        QVERIFY(waitFor(dio().get("/api/common/version")).ok());
    }

    void redirectsKeepTheTokenOnlyOnTheSameHost_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("tokenKept");
        QTest::newRow("same-host") << "127.0.0.1" << true;
        // "localhost" leads to the same test server and port, but the host is compared by name, so
        // it counts as another host and must not receive the token.
        QTest::newRow("other-host") << "localhost" << false;
    }
    void redirectsKeepTheTokenOnlyOnTheSameHost() {
        QFETCH(QString, host);
        QFETCH(bool, tokenKept);
        standin_->signInDemo();
        const QByteArray target = QStringLiteral("https://%1:%2/api/common/version")
                                      .arg(host)
                                      .arg(standin_->api().port())
                                      .toUtf8();
        // The first path answers with a redirect, so the reply awaited below is already that of
        // the target. Its recorded request shows which headers went along.
        standin_->api().injectFault("/api/passport/userinfo",
                                    {302, {}, "text/plain", {{"Location", target}}});
        const Result<HttpResponse> reply = waitFor(dio().get("/api/passport/userinfo"));
        QVERIFY2(reply.ok(), qPrintable(reply.error()));
        const auto arrived = standin_->requestsTo("/api/common/version");
        QCOMPARE(arrived.size(), 1);
        QCOMPARE(arrived[0].hasHeader("token"), tokenKept);
    }

    void plainHttpIsRefused() {
        standin_->signInDemo();
        // The port is that of the running server and a token is stored, so only the scheme stands
        // in the way. No request may be recorded, since it would have carried the token
        // unencrypted.
        const Result<HttpResponse> reply = waitFor(dio().get(
            QStringLiteral("http://127.0.0.1:%1/api/common/version").arg(standin_->api().port())));
        QCOMPARE(reply.error(), HttpText::insecureAddress());
        QVERIFY(standin_->log().contains(QStringLiteral("拒绝非 HTTPS 地址")));
        QVERIFY(standin_->requestsTo("/api/common/version").isEmpty());
    }

    // The address answers, but in plain HTTP: no certificate is involved, and the text says so.
    void plainHttpServerIsNoCertificateFailure() {
        PlainHttpServer plain;
        const Result<HttpResponse> reply = waitFor(dio().get(plain.url()));
        QCOMPARE(reply.error(), HttpText::notTls());
        QVERIFY(standin_->log().contains(QStringLiteral("E: [HTTP] TLS 握手失败 127.0.0.1:")));
        // Guards against blaming the certificate for a server that never presented one.
        QVERIFY(!standin_->log().contains(QStringLiteral("证书校验失败")));
    }

    void multipartFileNamesCannotInjectHeaders_data() {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("quote") << "say \"hi\".mp3";
        QTest::newRow("backslash") << "C:\\rec\\a.mp3";
        // Written unescaped, this name would close the quoted value, end the header line and start
        // a header of its own.
        QTest::newRow("line-breaks") << "a.mp3\"\r\nContent-Type: text/evil\r\n\r\nx";
        QTest::newRow("non-ascii") << "直播录音 01 – ü.mp3";
        // The name already holds the characters %22. They have to arrive as they are and must not
        // be decoded into a quote.
        QTest::newRow("percent") << "100%22done.mp3";
    }
    void multipartFileNamesCannotInjectHeaders() {
        QFETCH(QString, fileName);
        standin_->signInDemo();
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(QByteArray(4096, 'a'));
        // The form is given only the file's name, so the bytes must be on disk before the upload
        // reads them.
        file.flush();
        MultipartForm form;
        form.addField("name", "file");
        form.addFile("file", file.fileName(), fileName);
        QList<QPair<qint64, qint64>> progress;
        const Result<HttpResponse> reply = waitFor(dio().post(
            standin_->api().transcribeUploadUrl(), form, [&progress](qint64 sent, qint64 total) {
                progress.append({sent, total});
            }));
        QVERIFY2(reply.ok(), qPrintable(reply.error()));
        const QJsonObject job =
            standin_->api().db().selectOne("SELECT filename FROM transcriptions");
        // The server has to end up with the exact original name, so escaping must be reversible;
        // dropping or replacing characters would fail here.
        QCOMPARE(job.value("filename").toString(), fileName);
        const auto upload = standin_->requestsTo("/api/transcribe/upload");
        QCOMPARE(upload.size(), 1);
        QVERIFY(!upload[0].body.contains("\r\nContent-Type: text/evil"));
        QVERIFY(!progress.isEmpty());
        // The total may be -1 when it is not known. Otherwise it has to be positive, and the bytes
        // sent may not exceed it.
        for (const auto &step : progress)
            QVERIFY(step.second == -1 || (step.second > 0 && step.first <= step.second));
    }

    void theStandinKeepsOnlyTheBeginningOfABody() {
        standin_->signInDemo();
        MultipartForm form;
        form.addField("name", "file");
        // 2 << 20 is 2,097,152 characters of one byte each, sent as a plain field.
        form.addField("file", QString(2 << 20, u'a'));
        waitFor(
            dio().post(standin_->api().transcribeUploadUrl(), form)); // refused or not: it arrived
        const auto upload = standin_->requestsTo("/api/transcribe/upload");
        QCOMPARE(upload.size(), 1);
        QCOMPARE(upload[0].body.size(), StandinRequestRecord::kKeptBodyBytes);
        // bodySize counts all that arrived, including the multipart framing, so it is larger than
        // the field alone even though the kept body is cut.
        QVERIFY(upload[0].bodySize > 2 << 20);
    }

    void queryNumbersNeverUseExponents_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("wire");
        // The default number format would write this value as 1e+06, which is not a usable page
        // number.
        QTest::newRow("million-as-double") << QVariant(1.0e6) << QByteArray("page=1000000");
        QTest::newRow("large-integer")
            << QVariant(qint64(12345678901)) << QByteArray("page=12345678901");
        QTest::newRow("fraction") << QVariant(0.25) << QByteArray("page=0.25");
        // A bare plus is commonly read as a space in a query, so it has to be sent as %2B, while
        // the space itself becomes %20.
        QTest::newRow("plus-sign-text")
            << QVariant(QStringLiteral("a+b c")) << QByteArray("page=a%2Bb%20c");
        // A null value drops the parameter, name included, so the whole query is empty.
        QTest::newRow("null-is-left-out") << QVariant() << QByteArray();
    }
    void queryNumbersNeverUseExponents() {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, wire);
        // The reply is ignored, because only the query that the server recorded matters here.
        waitFor(dio().get("/api/common/version", {{{"page", value}}, {}}));
        const auto sent = standin_->requestsTo("/api/common/version");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].query.toUtf8(), wire);
    }
};

// As this class with Q_OBJECT is defined in the .cpp file, the .moc include has to follow it.
QTEST_MAIN(TestHttpClient)
#include "tst_http_client.moc"
