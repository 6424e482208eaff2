// Errors nothing else handled reach the log file as a labelled line followed by a stack line.
#include "main/app_error_hooks.h"
#include "services/write_log_service.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <stdexcept>

// Each row causes one error and reads the log files back from disk, so the hooks and the log
// service are tested together.
class TestErrorHooks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void reported_data();
    void reported();

private:
    QStringList logLines() const;
    std::unique_ptr<TestFolders> folders_;
};

// Qt Test calls this before each data row, so a row finds only its own lines in a fresh folder.
void TestErrorHooks::init() {
    folders_ = std::make_unique<TestFolders>();
    WriteLogService::initAt(folders_->path(), folders_->path());
}

// Empty parts are dropped, so a trailing newline does not add to the line count. Without log files
// the list is empty, which the debug row relies on.
QStringList TestErrorHooks::logLines() const {
    QStringList lines;
    const QDir logs(WriteLogService::logFolder());
    for (const QString &name : logs.entryList({QStringLiteral("*.txt")})) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            lines += QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return lines;
}

void TestErrorHooks::reported_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected"); // empty: nothing is logged
    QTest::newRow("zone-exception") << "zone"
                                    << "Uncaught Zone Error: boom";
    // A thrown int has no what() to quote, so a fixed text takes the place of the message.
    QTest::newRow("zone-unknown-throw") << "zone-int"
                                        << "Uncaught Zone Error: unknown exception";
    QTest::newRow("toolkit-warning") << "warning"
                                     << "QtError: careful";
    QTest::newRow("toolkit-critical") << "critical"
                                      << "QtError: broken";
    QTest::newRow("toolkit-debug-not-an-error") << "debug"
                                                << "";
}

void TestErrorHooks::reported() {
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    // This runs again for every row in the same process; the exact count of two lines below also
    // shows that repeated installing does not log an error twice.
    AppErrorHooks::installToolkitHook();
    // runGuarded has to swallow the exception, or the checks below would not be reached.
    if (kind == QStringLiteral("zone"))
        AppErrorHooks::runGuarded([] { throw std::runtime_error("boom"); });
    else if (kind == QStringLiteral("zone-int"))
        AppErrorHooks::runGuarded([] { throw 7; });
    else if (kind == QStringLiteral("warning"))
        qWarning("careful");
    else if (kind == QStringLiteral("critical"))
        qCritical("broken");
    else
        qDebug("just saying");
    const QStringList lines = logLines();
    if (expected.isEmpty()) {
        QVERIFY(lines.isEmpty());
        return;
    }
    QCOMPARE(lines.size(), 2);
    // Only the end is compared, which leaves room for a prefix before the label.
    QVERIFY2(lines[0].endsWith(expected), qPrintable(lines[0]));
    QVERIFY(lines[1].size() > 22); // the stack line
}

QTEST_MAIN(TestErrorHooks)
#include "tst_error_hooks.moc"
