// The recycle bin in the real program against the stand-in: the deleted scripts are listed,
// one is restored and one destroyed through their confirmations.
#include "program_run.h"
#include "test_support.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {
QList<qint64> scriptIds(const StandinProcess &standin, const QString &path, const QString &token) {
    const QJsonObject reply =
        standin.get(path,
                    QUrlQuery{{QStringLiteral("page"), QStringLiteral("1")},
                              {QStringLiteral("limit"), QStringLiteral("100")}},
                    token);
    QList<qint64> ids;
    const QJsonArray rows =
        reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("data")).toArray();
    for (const QJsonValue &row : rows)
        ids.append(row.toObject().value(QStringLiteral("id")).toInteger());
    return ids;
}
// The middle of the first red "彻底删除" button from the top, or a null point.
QPoint firstDestroyButton(const QImage &shot) {
    const QRect rightHalf(shot.width() / 2, 0, shot.width() / 2 - 5, shot.height() - 5);
    return ScreenPixels::firstFilled(shot, rightHalf, 0xF04438, 20, QPoint(30, 12));
}

// The outlined "恢复" button sits just left of the red one on the same row.
QPoint restoreButtonLeftOf(const QImage &shot, const QPoint &destroy) {
    for (int x = destroy.x() - 40; x > destroy.x() - 200; --x)
        if (ScreenPixels::near(shot.pixelColor(x, destroy.y()), 0x249393, 20))
            return QPoint(x - 25, destroy.y());
    return destroy - QPoint(80, 0);
}
} // namespace

class TestRecoverWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void restoreAndDestroyFromTheBin() {
        StandinProcess standin;
        QVERIFY(standin.started());
        const QString token = standin.signIn(QStringLiteral("test"));
        QVERIFY(!token.isEmpty());
        const QList<qint64> scripts =
            scriptIds(standin, QStringLiteral("/api/dialogue/index"), token);
        QVERIFY(scripts.size() >= 2);
        for (qint64 id : scripts.mid(0, 2))
            standin.get(QStringLiteral("/api/dialogue/del"),
                        QUrlQuery{{QStringLiteral("id"), QString::number(id)}}, token);
        QCOMPARE(scriptIds(standin, QStringLiteral("/api/dialogue/delIndex"), token).size(), 2);

        QTemporaryDir home;
        ProgramRun program(home.path(), standin.port(), {token, QStringLiteral("/recover")});
        QVERIFY(program.waitForWindows(1));
        const QString window = program.visibleWindows().first();
        const QRect frame = program.geometry(window);
        const QString bin = QStringLiteral("/api/dialogue/delIndex");

        // Restore the first row: its confirmation, Enter, and the bin on the service shrinks.
        QPoint destroy;
        QTRY_VERIFY_WITH_TIMEOUT(!(destroy = firstDestroyButton(program.grab(frame))).isNull(),
                                 10000);
        program.click(window, restoreButtonLeftOf(program.grab(frame), destroy));
        QTRY_VERIFY_WITH_TIMEOUT(ScreenPixels::dimmed(program.grab(frame)), 10000);
        program.key(QStringLiteral("Return"));
        QTRY_COMPARE_WITH_TIMEOUT(scriptIds(standin, bin, token).size(), 1, 10000);
        QCOMPARE(scriptIds(standin, QStringLiteral("/api/dialogue/index"), token).size(),
                 scripts.size() - 1);

        // Destroy the row left; cancelling first changes nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!ScreenPixels::dimmed(program.grab(frame)), 10000);
        program.click(window, firstDestroyButton(program.grab(frame)));
        QTRY_VERIFY_WITH_TIMEOUT(ScreenPixels::dimmed(program.grab(frame)), 10000);
        program.key(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!ScreenPixels::dimmed(program.grab(frame)), 10000);
        QCOMPARE(scriptIds(standin, bin, token).size(), 1);
        program.click(window, firstDestroyButton(program.grab(frame)));
        QTRY_VERIFY_WITH_TIMEOUT(ScreenPixels::dimmed(program.grab(frame)), 10000);
        program.key(QStringLiteral("Return"));
        QTRY_COMPARE_WITH_TIMEOUT(scriptIds(standin, bin, token).size(), 0, 10000);
        // The emptied bin shows no row buttons.
        QTRY_VERIFY_WITH_TIMEOUT(firstDestroyButton(program.grab(frame)).isNull(), 10000);
    }
};

QTEST_MAIN(TestRecoverWindow)
#include "tst_recover_window.moc"
