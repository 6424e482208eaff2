// The program's long-lived service clients run their HTTP on network-manager threads. Those
// threads must be gone once the application object is: left running, they tear TLS
// connections down while the exit handlers free the TLS library (heap corruption at exit).
#include "core/api/dio_manager.h"
#include "core/api/image_loader.h"
#include "standin_fixture.h"
#include "test_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

QStringList networkThreads() {
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly)) {
            const QString name = QString::fromUtf8(comm.readAll()).trimmed();
            if (name.startsWith(QStringLiteral("QNetworkAccess")))
                names << name;
        }
    }
    return names;
}

} // namespace

class TestNetworkTeardown : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyClientHasTalkedToTheService() {
        StandinFixture standin;
        QVERIFY2(standin.started(), qPrintable(standin.error()));
        const QString origin = standin.api().origin();
        waitFor(DioManager::getInstance().get(QStringLiteral("/no-such-path")));
        waitFor(DioManagerThird::getInstance().post(origin + QStringLiteral("/no-such-path"), {},
                                                    QJsonObject()));
        QVERIFY(waitFor(ImageLoader::instance().load(origin + QStringLiteral("/images/good.png")))
                    .ok());
        QVERIFY(!networkThreads().isEmpty()); // otherwise the check after the run proves nothing
    }
};

int main(int argc, char **argv) {
    {
        QApplication application(argc, argv);
        TestNetworkTeardown test;
        if (const int failed = QTest::qExec(&test, argc, argv))
            return failed;
    }
    // A thread that has finished leaves the process's task list a moment after it was waited
    // for (Qt's threads are detached); one that was never stopped stays.
    QStringList left = networkThreads();
    for (QDeadlineTimer deadline(5000); !left.isEmpty() && !deadline.hasExpired();
         left = networkThreads())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!left.isEmpty()) {
        std::fprintf(stderr, "FAIL: network threads still running after the application: %s\n",
                     qPrintable(left.join(QStringLiteral(", "))));
        return 1;
    }
    std::puts("PASS: no network thread outlives the application");
    return 0;
}

#include "tst_network_teardown.moc"
