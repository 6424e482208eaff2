/*
 * Runs a RemoteProvider against a relay listening on the local host and checks what comes out of
 * it: commands, toasts, change signals, log lines and the text it sends. Most tests build a
 * Connected, call start() and then let the relay send one frame to the provider. Tests that expect
 * nothing to happen first wait for something that must happen, a toast or a marker command, and
 * only then look for the absence. Toasts and the router are shared by the whole process, so spies
 * are cleared and the router reset around the step under test.
 */
#include "core/router/app_router.h"
#include "core/utils/custom_dialog.h"
#include "core/utils/manual_clock.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "provider/remote_provider.h"
#include "realtime/dictation_server.h"
#include "realtime/realtime_tls.h"
#include "realtime/remote_relay_server.h"
#include "realtime_fixture.h"
#include "services/web_socket_manager.h"
#include "test_support.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>

namespace {
// Used both as the number the provider connects with and as the key by which the relay finds that
// connection.
const QString kPhone = QStringLiteral("13800002222");

// A setting command carries its value as JSON text inside a string, not as a nested object.
// QJsonObject sorts its keys, so the text is the same on every run.
QString settingJson(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A provider connected to a relay, the relay's phone peer and what reached the listeners.
struct Connected {
    // Members are built from top to bottom and destroyed in reverse. Folders, settings and clock
    // therefore exist before the provider and outlive it, and the relay is still there when the
    // provider goes.
    TestFolders folders;
    RealtimeEnvironment env;
    ManualClockScope clock;
    RemoteRelayServer relay{RealtimeTls::serverConfiguration()};
    RemoteProvider provider;
    QSignalSpy commands{&provider, &RemoteProvider::commandReceived};
    // This spy hears toasts from anywhere in the process, including any shown while connecting, so
    // tests clear it before the step they measure.
    QSignalSpy toasts{&ToastLayer::instance(), &ToastLayer::toastShown};

    // Reports failure by its result, since QVERIFY in a helper would only leave the helper;
    // callers wrap it in QVERIFY. The setting has to be written before init(), and the port is
    // read only once listen() has succeeded.
    bool start() {
        if (!relay.listen(QHostAddress::LocalHost))
            return false;
        env.setSetting("RELAY_HOST", QStringLiteral("127.0.0.1:%1").arg(relay.port()));
        // Created before init() so that a greeting cannot slip past unrecorded.
        QSignalSpy greeted(&provider, &RemoteProvider::connectReceived);
        provider.init(kPhone);
        return greeted.wait(10000) && provider.connected();
    }
};
// The tests hold no pointer to the dialog the provider opens, so every widget is searched. The
// result is null while none is visible, which lets callers poll it.
CustomDialog *findDialog() {
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *dialog = qobject_cast<CustomDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}
} // namespace

class TestRemoteProvider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectsOnceAndSendsCommandsInKeyOrder() {
        Connected c;
        QVERIFY(c.start());
        WebSocketManager *first = c.provider.manager();
        c.provider.init(kPhone); // already connected: kept
        QCOMPARE(c.provider.manager(), first);
        QSignalSpy sent(&c.relay, &RemoteRelayServer::textReceived);
        // The second argument is the recipient and the third the value: here 42 arrives as a JSON
        // number. In the next call the recipient is an empty QString, which is written as null,
        // and the phone number becomes the value.
        c.provider.sendMessage(QStringLiteral("current_match_index"), kPhone, 42);
        c.provider.sendMessage(QStringLiteral("init_control"), QString(), kPhone, false);
        QTRY_COMPARE(sent.size(), 2);
        // The raw text is compared because the order of keys matters: tag, value, to, localMode,
        // isMemory. Parsing both sides into QJsonObject would sort the keys and hide a change of
        // order.
        QCOMPARE(
            sent.at(0).at(1).toString(),
            QStringLiteral(
                R"({"tag":"current_match_index","value":42,"to":"13800002222","localMode":null,"isMemory":true})"));
        QCOMPARE(
            sent.at(1).at(1).toString(),
            QStringLiteral(
                R"({"tag":"init_control","value":"13800002222","to":null,"localMode":null,"isMemory":false})"));
        c.provider.close();
        QVERIFY(!c.provider.connected());
        c.provider.sendMessage(QStringLiteral("play"), kPhone, QString()); // dropped, no socket
    }

    void handsOnOnlyCheckedCommands_data() {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QJsonValue>("delivered"); // undefined: nothing reaches the listeners
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("logged");
        QTest::newRow("play") << QJsonObject{{"tag", "play"}, {"value", ""}} << QJsonValue("") << ""
                              << "";
        // An out-of-range number is corrected, not refused: a font size of 500 is delivered as
        // 120, while rotate 2 passes unchanged.
        QTest::newRow("setting-clamped")
            << QJsonObject{{"tag", "setting"},
                           {"value", settingJson({{"fontSizeValue", 500}, {"rotate", 2}})}}
            << QJsonValue(R"({"fontSizeValue":120,"rotate":2})") << ""
            << "";
        // A field of the wrong type inside the setting text drops the whole command. This is
        // logged with the field's name but not shown as a toast.
        QTest::newRow("setting-malformed")
            << QJsonObject{{"tag", "setting"}, {"value", settingJson({{"fontSizeValue", "huge"}})}}
            << QJsonValue(QJsonValue::Undefined) << ""
            << "E: 遥控指令无效: setting.fontSizeValue";
        // A tag that is not known is still handed to the listeners; it only adds a warning to the
        // log.
        QTest::newRow("unknown-tag")
            << QJsonObject{{"tag", "wipe"}, {"value", 1}} << QJsonValue(1) << ""
            << "W: 遥控指令: 未知指令 wipe";
        // Here the message itself does not read, as isMemory is a string, so the user sees a
        // toast. The star stands for whatever follows the fixed prefix.
        QTest::newRow("wrong-field-type")
            << QJsonObject{{"tag", "next"}, {"isMemory", "yes"}}
            << QJsonValue(QJsonValue::Undefined) << "遥控器接收指令错误*"
            << "";
    }
    void handsOnOnlyCheckedCommands() {
        QFETCH(QJsonObject, data);
        QFETCH(QJsonValue, delivered);
        QFETCH(QString, toast);
        QFETCH(QString, logged);
        Connected c;
        QVERIFY(c.start());
        c.toasts.clear();
        c.relay.phoneSend(kPhone, data);
        c.relay.phoneSend(kPhone, {{"tag", "pause"}}); // a marker that always passes
        // Both frames travel over one connection in order, so once pause has arrived the command
        // before it has been dealt with. That makes it possible to check that nothing came without
        // sleeping.
        QTRY_VERIFY(!c.commands.isEmpty() &&
                    c.commands.last().at(0).value<ModelCommandRemote>().data->tag ==
                        QLatin1String("pause"));
        // The count includes the marker: 1 means only pause arrived, 2 means the tested command
        // came first.
        if (delivered.isUndefined()) {
            QCOMPARE(c.commands.size(), 1);
        } else {
            QCOMPARE(c.commands.size(), 2);
            QCOMPARE(c.commands.first().at(0).value<ModelCommandRemote>().data->value, delivered);
        }
        if (toast.isEmpty())
            QVERIFY(c.toasts.isEmpty());
        else
            QVERIFY(QRegularExpression(QRegularExpression::wildcardToRegularExpression(toast))
                        .match(c.toasts.first().at(0).toString())
                        .hasMatch());
        // An empty column means the log is not checked for that row, not that the log must be
        // empty.
        if (!logged.isEmpty())
            QVERIFY2(c.env.log().contains(logged), qPrintable(c.env.log()));
    }

    // A refusal from the relay is shown and nothing else happens: no command, no notification.
    void relayFailuresAreShownWithoutNotifying_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("toast");
        QTest::newRow("code-7") << QByteArray(R"({"type":"message","code":7,"msg":"对方已离线"})")
                                << "对方已离线";
        // Code 0 with a message counts as a refusal too, and the play command that comes along
        // must not reach the listeners.
        QTest::newRow("code-0-with-a-command")
            << QByteArray(R"({"type":"message","code":0,"msg":"未授权","data":{"tag":"play"}})")
            << "未授权";
        // The data is a string where an object belongs, yet the relay's own message is shown and
        // not the reading error, because the code is looked at first.
        QTest::newRow("mistyped-data-read-after-the-code")
            << QByteArray(R"({"type":"message","code":2,"msg":"失败","data":"x"})") << "失败";
        QTest::newRow("no-code") << QByteArray(R"({"type":"message","msg":"无代码"})") << "无代码";
    }
    void relayFailuresAreShownWithoutNotifying() {
        QFETCH(QByteArray, frame);
        QFETCH(QString, toast);
        Connected c;
        QVERIFY(c.start());
        // Lets whatever connecting left in the queue run first, so that the spies below count only
        // what the frame causes.
        drainEvents();
        c.toasts.clear();
        QSignalSpy changed(&c.provider, &RemoteProvider::changed);
        c.relay.sendRaw(kPhone, frame);
        QTRY_COMPARE(c.toasts.size(), 1);
        QCOMPARE(c.toasts.at(0).at(0).toString(), toast);
        QVERIFY(c.commands.isEmpty());
        QCOMPARE(changed.size(), 0);
        QVERIFY(c.env.log().contains(QStringLiteral("E: 遥控消息失败")));
        QVERIFY(c.provider.connected());
    }

    // Unlike a refusal, a frame that cannot be read emits changed, once for each frame, along with
    // the toast.
    void garbageIsShownAndNotified() {
        Connected c;
        QVERIFY(c.start());
        drainEvents();
        c.toasts.clear();
        QSignalSpy changed(&c.provider, &RemoteProvider::changed);
        // The hex escape ends at the n, which is not a hex digit. A letter from a to f in that
        // place would become part of the escape.
        c.relay.sendRaw(kPhone, "\x01not json at all");
        // Valid JSON, but the code is a string and not a number, so it takes the same path as the
        // garbage above.
        c.relay.sendRaw(kPhone, R"({"type":"message","code":"1","msg":""})");
        QTRY_COMPARE(c.toasts.size(), 2);
        for (const QList<QVariant> &shown : std::as_const(c.toasts))
            QVERIFY(shown.at(0).toString().startsWith(QStringLiteral("遥控器接收指令错误")));
        QCOMPARE(changed.size(), 2);
        QVERIFY(c.commands.isEmpty());
    }

    // Signed in elsewhere: the dialog with the relay's text, then one page back. The code is
    // read first, so a frame whose data does not read still asks.
    void signedInElsewhereAsksInTheDialog_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("plain") << QByteArray(
            R"({"type":"message","code":4001,"msg":"账号已在其他设备登录"})");
        QTest::newRow("mistyped-data") << QByteArray(
            R"({"type":"message","code":4001,"msg":"账号已在其他设备登录","data":{"tag":5}})");
    }
    void signedInElsewhereAsksInTheDialog() {
        QFETCH(QByteArray, frame);
        QWidget window;
        window.resize(800, 600);
        appRouter().buildRootNavigator(&window);
        window.show();
        // Pushed on top of /home, so there is exactly one page to go back from when the dialog
        // closes.
        appRouter().push(QStringLiteral("/login"));
        QCOMPARE(appRouter().currentPath(), QStringLiteral("/login"));
        Connected c;
        QVERIFY(c.start());
        drainEvents();
        c.toasts.clear();
        QSignalSpy changed(&c.provider, &RemoteProvider::changed);
        c.relay.sendRaw(kPhone, frame);
        CustomDialog *dialog = nullptr;
        // The pointer is assigned inside the polled condition, so it holds the dialog found by the
        // last attempt.
        QTRY_VERIFY((dialog = findDialog()) != nullptr);
        QStringList texts;
        for (QLabel *label : dialog->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("温馨提示")));
        QVERIFY(texts.contains(QStringLiteral("账号已在其他设备登录")));
        QCOMPARE(appRouter().currentPath(), QStringLiteral("/login")); // not before it closes
        // Dismissing the dialog is enough to go back one page; no button has to be pressed.
        dialog->reject();
        QTRY_COMPARE(appRouter().currentPath(), QStringLiteral("/home"));
        QVERIFY(!appRouter().canPop()); // one page, not more
        QVERIFY(c.toasts.isEmpty());
        QVERIFY(c.commands.isEmpty());
        QCOMPARE(changed.size(), 0);
        // The navigator lives in the local window while the router outlives this test, so the
        // router lets go of it before the window is destroyed.
        appRouter().resetForTests();
    }

    // A relay that cannot be reached is named in words after the toast's prefix; the toolkit's
    // own text goes to the log only.
    void unreachableRelayIsToldInWords_data() {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nothing-listening") << "none"
                                           << "连接被拒绝";
        QTest::newRow("upgrade-refused") << "not-a-relay"
                                         << "服务器拒绝了连接";
        QTest::newRow("untrusted-certificate") << "rogue-relay"
                                               << "证书校验失败";
    }
    void unreachableRelayIsToldInWords() {
        QFETCH(QString, peer);
        QFETCH(QString, reason);
        TestFolders folders;
        RealtimeEnvironment env;
        ManualClockScope clock;
        // A web socket service that refuses every upgrade it is not signed for.
        DictationServer notARelay({}, RealtimeTls::serverConfiguration());
        // Speaks the relay's protocol but presents another certificate, so the connection fails on
        // the certificate and not on the upgrade.
        RemoteRelayServer rogue(RealtimeTls::serverConfiguration(QStringLiteral("rogue-server")));
        quint16 port = 0;
        if (peer == QStringLiteral("not-a-relay")) {
            QVERIFY(notARelay.listen(QHostAddress::LocalHost));
            port = notARelay.port();
        } else if (peer == QStringLiteral("rogue-relay")) {
            QVERIFY(rogue.listen(QHostAddress::LocalHost));
            port = rogue.port();
        } else {
            // Listening briefly yields a port number that was free. The server is destroyed at the
            // end of this branch, so nothing answers there when the provider connects.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            port = closed.serverPort();
        }
        env.setSetting("RELAY_HOST", QStringLiteral("127.0.0.1:%1").arg(port));
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        RemoteProvider provider;
        provider.init(kPhone);
        QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty(), 10000);
        // Compares the whole text, so any toolkit wording after the reason would fail. Only the
        // first toast counts, as later attempts may show more.
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("遥控器服务连接异常") + reason);
        QVERIFY2(env.log().contains(QStringLiteral("W: socket连接失败 ")), qPrintable(env.log()));
        provider.close();
    }

    void closeMessageEndsReconnection() {
        Connected c;
        QVERIFY(c.start());
        c.relay.sendRaw(kPhone, R"({"type":"close","code":1,"msg":"bye"})");
        QTRY_COMPARE(c.relay.clientCount(kPhone), 0);
        // Moves the manual clock on by 60000 ms, so a reconnection waiting on that clock would
        // come due without the test really waiting a minute.
        c.clock.clock().advance(60000);
        drainEvents();
        QCOMPARE(c.relay.clientCount(kPhone), 0);
        QVERIFY(c.provider.manager()); // kept until close()
        c.provider.init(kPhone);       // still counts as connected: nothing happens
        QCOMPARE(c.relay.clientCount(kPhone), 0);
        // Only close() gives up the old manager; after it the same init() call opens a new
        // connection.
        c.provider.close();
        c.provider.init(kPhone);
        QTRY_COMPARE(c.relay.clientCount(kPhone), 1);
    }
};

// The tests create widgets, so they need the QApplication this macro sets up. The moc include
// below is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestRemoteProvider)
#include "tst_remote_provider.moc"
