// The official speeches in the real program against the stand-in: a speech started on the
// board in the mode picked for it.
#include "program_run.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
bool isAccent(const QColor &color) {
    return qAbs(color.red() - 0x24) < 20 && qAbs(color.green() - 0x93) < 20 &&
           qAbs(color.blue() - 0x93) < 20;
}

// The first filled accent pill below the top bar: the first row's "开始提词".
QPoint firstStartPill(const QImage &shot) {
    for (int y = 220; y < shot.height() - 60; y += 2)
        for (int x = shot.width() / 2; x < shot.width() - 100; x += 2)
            if (isAccent(shot.pixelColor(x, y)) && isAccent(shot.pixelColor(x + 6, y)) &&
                isAccent(shot.pixelColor(x, y + 6)))
                return QPoint(x + 20, y + 8);
    return {};
}
} // namespace

class TestOfficialWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSpeechStartsOnTheBoardInThePickedMode() {
        StandinProcess standin;
        QVERIFY(standin.started());
        const QString token = standin.signIn(QStringLiteral("test"));
        QTemporaryDir home;
        ProgramRun program(home.path(), standin.port(),
                           {token, QStringLiteral("/official-speeches/live")});
        QVERIFY(program.waitForWindows(1));
        const QString window = program.visibleWindows().first();
        const QRect frame = program.geometry(window);
        QPoint start;
        QTRY_VERIFY_WITH_TIMEOUT(!(start = firstStartPill(program.grab(frame))).isNull(), 10000);
        program.click(window, start);
        // The mode picker's dimmed backdrop, then its left card: constant speed.
        QTRY_VERIFY_WITH_TIMEOUT(
            program.grab(frame).pixelColor(8, frame.height() - 8).lightness() < 200, 10000);
        program.click(window, QPoint(frame.width() / 2 - 195, frame.height() / 2 + 18));
        // The board takes the window over: its dark background where the frame was light.
        QTRY_VERIFY_WITH_TIMEOUT(program.grab(program.geometry(window))
                                         .pixelColor(frame.width() / 2, frame.height() * 2 / 3)
                                         .lightness() < 60,
                                 10000);
    }
};

QTEST_MAIN(TestOfficialWindow)
#include "tst_official_window.moc"
