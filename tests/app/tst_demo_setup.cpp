// The demo script's set-up (tools/run-demo.sh --setup-only) against this build: the stand-in
// it starts answers on every service the program reaches, with the overrides the script gives
// the program, and the account is printed only then.
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Holds the outcome of one script run. The exit code stays -1 when the script did not finish or
// crashed, so such a run matches neither the 0 nor the 1 the tests expect.
struct SetupRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// A port nothing listens on right now, for the dictation service's fixed port.
quint16 freePort() {
    // Listening without a port number lets the system pick one. The probe closes when it goes out
    // of scope, which leaves the port to the script; 0 means listening failed.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

SetupRun runSetup(const QString &stateDir, quint16 dictationPort) {
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NORVA_DEMO_STATE_DIR"), stateDir);
    environment.insert(QStringLiteral("NORVA_DEMO_DICTATION_PORT"), QString::number(dictationPort));
    // Only what the script sets may reach the stand-in's check.
    for (const QString &name : environment.keys())
        if (name.startsWith(QStringLiteral("NORVA_")) &&
            !name.startsWith(QStringLiteral("NORVA_DEMO_")) &&
            name != QStringLiteral("NORVA_BUILD_DIR"))
            environment.remove(name);
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(NORVA_SOURCE_DIR "/tools/run-demo.sh"),
                  QStringLiteral("--setup-only"), QStringLiteral("--no-install")});
    SetupRun run;
    // False on a timeout and also when bash could not be started. The second wait lets the killed
    // process end before its QProcess is destroyed, and the caller gets -1 with empty output.
    if (!script.waitForFinished(90000)) {
        script.kill();
        script.waitForFinished();
        return run;
    }
    // The exit code means something only after a normal exit, so a crash is mapped to -1.
    run.exitCode = script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
    run.out = QString::fromUtf8(script.readAllStandardOutput());
    run.err = QString::fromUtf8(script.readAllStandardError());
    return run;
}

// Only the TCP connection is tried, for up to two seconds; nothing is sent or read.
bool answersOn(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(2000);
}
} // namespace

class TestDemoSetup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyServiceAnswersBeforeTheAccount();
    void aTakenDictationPortIsReported();
};

void TestDemoSetup::everyServiceAnswersBeforeTheAccount() {
    QTemporaryDir state;
    const quint16 dictationPort = freePort();
    QVERIFY(dictationPort != 0);
    const SetupRun run = runSetup(state.path(), dictationPort);
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    // The anchors work per line, so a service must have a line of its own, such as "  api
    // answers"; the padding may be any number of spaces.
    for (const char *service : {"api", "upload", "ocr", "bot", "relay", "dictation", "media"})
        QVERIFY2(run.out.contains(QRegularExpression(
                     QStringLiteral("^  %1 +answers$").arg(QLatin1String(service)),
                     QRegularExpression::MultilineOption)),
                 qPrintable(run.out));
    // The loop above has proved that this text is there, so the index is not -1 and the comparison
    // really shows the account printed after the media check.
    const qsizetype checked = run.out.indexOf(QStringLiteral("  media"));
    QVERIFY(run.out.indexOf(QStringLiteral("phone (手机号):       13800138000")) > checked);
    QVERIFY(run.out.contains(QStringLiteral("captcha (图形验证码): 2468")));
    QVERIFY(run.out.contains(QStringLiteral("SMS code (短信验证码): 1357")));

    // The set-up stops the stand-in it started.
    const QRegularExpressionMatch api =
        QRegularExpression(QStringLiteral("runs on https://127\\.0\\.0\\.1:(\\d+)")).match(run.out);
    // Without a match the captured port would be empty and convert to 0, and the check below would
    // test nothing.
    QVERIFY(api.hasMatch());
    QVERIFY(!answersOn(quint16(api.captured(1).toUInt())));
    QVERIFY(!answersOn(dictationPort));
}

void TestDemoSetup::aTakenDictationPortIsReported() {
    // Stays in scope to the end of the test, so the port is taken for the whole run of the script.
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::LocalHost));
    QTemporaryDir state;
    const SetupRun run = runSetup(state.path(), holder.serverPort());
    // Exactly 1: a crash or a timeout gives -1 and does not pass as a reported conflict.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("NORVA_DEMO_DICTATION_PORT")), qPrintable(run.err));
    QVERIFY(!run.out.contains(QStringLiteral("13800138000")));
}

QTEST_GUILESS_MAIN(TestDemoSetup)
#include "tst_demo_setup.moc"
