// The stand-in as the run command and other test programs use it: a process that prints one
// line per service and then serves on those ports.
#include "core/api/api.h"
#include "standin_fixture.h"
#include "test_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>

// Both tests launch the real executable through start(), look up ports in the hash it returns, and
// end the process with terminate(), which has to bring it down within five seconds. The first test
// also makes this process a client of the launched one.
class TestStandinProgram : public QObject {
    Q_OBJECT
private:
    // Starts the program and reads its lines up to "ready": service name -> port.
    static QHash<QString, quint16> start(QProcess &process, const QStringList &arguments,
                                         QString *demo) {
        process.start(buildPath("standin/norva_standin"), arguments);
        QHash<QString, quint16> ports;
        QDeadlineTimer deadline(15000);
        QByteArray pending;
        while (!deadline.hasExpired() && process.state() != QProcess::NotRunning) {
            // A short wait, so that the loop looks again at the deadline and at the process state
            // about ten times a second while no output comes.
            process.waitForReadyRead(100);
            pending += process.readAllStandardOutput();
            // A read can end in the middle of a line. Only text up to a line break is taken out,
            // and the rest stays in pending until the next read completes it.
            while (pending.contains('\n')) {
                const QString line = QString::fromUtf8(pending.left(pending.indexOf('\n')));
                pending.remove(0, pending.indexOf('\n') + 1);
                const QRegularExpressionMatch service =
                    QRegularExpression("^NORVA_STANDIN service=(\\w+) port=(\\d+) url=(\\S+)$")
                        .match(line);
                if (service.hasMatch())
                    ports.insert(service.captured(1), quint16(service.captured(2).toUInt()));
                if (line.startsWith("NORVA_STANDIN demo "))
                    *demo = line;
                if (line == "NORVA_STANDIN ready")
                    return ports;
            }
        }
        // Without the "ready" line the ports gathered so far are dropped, so the callers' checks
        // on the hash fail instead of using a half-started process.
        return {};
    }

private Q_SLOTS:
    void announcesItsServicesAndServes() {
        QProcess process;
        QString demo;
        const auto ports = start(process, {}, &demo);
        QVERIFY2(ports.contains("api") && ports.contains("ocr"),
                 process.readAllStandardError().constData());
        QCOMPARE(demo,
                 QStringLiteral("NORVA_STANDIN demo phone=13800138000 captcha=2468 sms=1357"));

        TestFolders folders;
        // These variables change the test's own environment, not that of the child, which is
        // already running. They are set before the Api call below.
        qputenv("NORVA_API_HOST", QByteArray("127.0.0.1:") + QByteArray::number(ports["api"]));
        qputenv("NORVA_EXTRA_CA_FILE", (StandinFixture::caDir() + "/ca.pem").toUtf8());
        StandinFixture::applySettings();
        const auto version = waitFor(Api::apiVersion());
        QVERIFY2(version.ok(), qPrintable(version.error()));
        QVERIFY(version->windowsRow->downUrl.contains(QString::number(ports["api"])));
        process.terminate();
        QVERIFY(process.waitForFinished(5000));
    }

    void takesPortsFromItsOptions() {
        // Listening without a port number makes the system pick a free one. The probe is closed
        // before the start, since the child could not bind a port still held here.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 wanted = probe.serverPort();
        probe.close();
        QProcess process;
        QString demo;
        const auto ports = start(process, {"--api-port", QString::number(wanted)}, &demo);
        QCOMPARE(ports.value("api"), wanted);
        process.terminate();
        QVERIFY(process.waitForFinished(5000));
    }
};

QTEST_MAIN(TestStandinProgram)
#include "tst_standin_program.moc"
