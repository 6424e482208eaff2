// The official speeches in the real program against the stand-in: a speech started on the
// board in the mode picked for it.
#include "program_run.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// The first filled accent pill below the top bar: the first row's "开始提词".
QPoint firstStartPill(const QImage &shot) {
    const QRect rows(shot.width() / 2, 220, shot.width() / 2 - 100, shot.height() - 280);
    return ScreenPixels::firstFilled(shot, rows, 0x249393, 20, QPoint(20, 8));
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
        QTRY_VERIFY_WITH_TIMEOUT(ScreenPixels::dimmed(program.grab(frame)), 10000);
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
