// Every inner screen of the real program against the stand-in, at the smallest size the frame
// allows and at full HD: the window takes the size and the screen is drawn out to its edges.
// Whether anything inside is cut is checked on the widget tree in tst_screen_geometry.
#include "inner_screen_rows.h"
#include "program_run.h"
#include "test_support.h"

#include <QDir>
#include <QTest>

namespace {
// Where a failing run leaves its pictures for a look (set by a developer, never by the test).
QString shotFolder() {
    return qEnvironmentVariable("NORVA_SCREEN_SHOTS");
}
} // namespace

class TestScreensWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(standin_.started()); }

    void everyScreenHoldsItsSize_data() { addInnerScreenRows(); }
    void everyScreenHoldsItsSize() {
        QFETCH(QString, route);
        QFETCH(QSize, size);
        const QString token = standin_.signIn(QStringLiteral("screens-desk"));
        QVERIFY(!token.isEmpty());
        ProgramWindow program;
        QVERIFY(program.open(standin_.port(), {token, route, {}, {}}));
        // At the screen's corner, so that the full HD frame is all on the screen.
        ProgramRun::xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), program.window,
                             QStringLiteral("0"), QStringLiteral("0")});
        ProgramRun::xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), program.window,
                             QString::number(size.width()), QString::number(size.height())});
        QTRY_COMPARE_WITH_TIMEOUT(program.program->geometry(program.window).size(), size, 10000);
        program.frame = program.program->geometry(program.window);
        // The screen's content has come when the picture stops changing.
        QImage last;
        QDeadlineTimer settle(15000);
        for (;;) {
            QTest::qWait(400); // another process: polled
            const QImage shot = program.shot();
            if (shot == last || settle.hasExpired())
                break;
            last = shot;
        }
        const QImage shot = program.shot();
        if (!shotFolder().isEmpty())
            shot.save(QDir(shotFolder())
                          .filePath(QStringLiteral("%1-%2x%3.png")
                                        .arg(route.mid(1).replace('/', '-'))
                                        .arg(size.width())
                                        .arg(size.height())));
        QCOMPARE(shot.size(), size);
        // The screen reaches the frame's edges: no strip is left undrawn (black) at the right
        // or the bottom after the resize.
        const auto undrawn = [](const QImage &picture, const QRect &strip) {
            return ScreenPixels::count(picture, strip, 0x000000, 4);
        };
        const QRect right(size.width() - 4, 0, 4, size.height());
        const QRect bottom(0, size.height() - 4, size.width(), 4);
        QTRY_COMPARE_WITH_TIMEOUT(undrawn(program.shot(), right) + undrawn(program.shot(), bottom),
                                  0, 10000);
    }

private:
    StandinProcess standin_;
};

QTEST_MAIN(TestScreensWindow)
#include "tst_screens_window.moc"
