// The sensitive-word check in the real program against the stand-in: a typed text with two
// hit words, checked, both marked in the text and listed.
#include "program_run.h"
#include "test_support.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {
using namespace ScreenPixels;

// The violet start of the first filled gradient pill in an area (the check button in the
// panel), passing over the thin gradient ring of the card around it.
QPoint violetIn(const QImage &shot, const QRect &area) {
    return firstFilled(shot, area, 0x8B5CF6, 16, QPoint(20, 8));
}

// A point inside the gradient pill whose cyan end lies furthest right in an area: the
// editor card's "添加到台词".
QPoint cyanEndIn(const QImage &shot, const QRect &area) {
    const auto cyan = [&](int x, int y) { return near(shot.pixelColor(x, y), 0x22D3EE, 24); };
    for (int x = area.right(); x >= area.left(); --x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (cyan(x, y) && cyan(x - 4, y) && cyan(x, y + 4))
                return QPoint(x - 40, y + 4);
    return {};
}
// A point inside the first filled accent button in an area: the edit dialog's "保存".
QPoint accentButtonIn(const QImage &shot, const QRect &area) {
    return firstFilled(shot, area, 0x249393, 16, QPoint(30, 12));
}
} // namespace

class TestSensitiveWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoHitWordsAreMarkedAndListed() {
        StandinProcess standin;
        QVERIFY(standin.started());
        const QString token = standin.signIn(QStringLiteral("test"));
        QTemporaryDir home;
        ProgramRun program(home.path(), standin.port(), {token, QStringLiteral("/sensitive")});
        QVERIFY(program.waitForWindows(1));
        const QString window = program.visibleWindows().first();
        const QRect frame = program.geometry(window);
        const QRect panel(frame.width() * 6 / 10, 80, frame.width() * 4 / 10 - 1, 300);
        QPoint check;
        QTRY_VERIFY_WITH_TIMEOUT(!(check = violetIn(program.grab(frame), panel)).isNull(), 10000);

        // The field sits left of the panel, below the card's heading. The text is pasted: typed
        // by xdotool, characters outside the keyboard map race the program's reload of the map
        // and some are lost. A just-mapped window can lose its first click to focus handling,
        // so the paste is made again over a select-all.
        QGuiApplication::clipboard()->setText(QStringLiteral("我们是全网最低价, 绝对好用"));
        const QRect field(260, 150, frame.width() * 6 / 10 - 260, 300);
        const auto marked = [&] { return count(program.grab(frame), field, 0xFDECEA, 4) > 200; };
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            program.click(window, QPoint(frame.width() * 4 / 10, 250));
            program.key(QStringLiteral("ctrl+a"));
            program.key(QStringLiteral("ctrl+v"));
            program.click(window, check);
            // Hit words in the text: red on light red.
            shown = QTest::qWaitFor(marked, 5000);
        }
        QVERIFY(shown);
        // The summary and its two chips: red text in the panel.
        const QRect summary(panel.left(), panel.top(), panel.width(), 450);
        QTRY_VERIFY_WITH_TIMEOUT(count(program.grab(frame), summary, 0xE53935) > 100, 10000);

        // "添加到台词" opens the edit dialog with the checked text as a new script.
        const QRect editorButtons(260, frame.height() * 2 / 3, frame.width() - 340 - 260,
                                  frame.height() / 3 - 1);
        const QPoint add = cyanEndIn(program.grab(frame), editorButtons);
        QVERIFY(!add.isNull());
        program.click(window, add);
        QTRY_VERIFY_WITH_TIMEOUT(dimmed(program.grab(frame)), 10000);
        // Saved with Ctrl+S, the text is among the user's scripts as typed.
        QPoint save;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(save = accentButtonIn(program.grab(frame),
                                    QRect(frame.width() / 2, 20, frame.width() / 2 - 20, 100)))
                 .isNull(),
            10000);
        // "保存" waits for the dialog's own loads (the folder list): press it again until the
        // dialog has closed with the script saved.
        QDeadlineTimer deadline(15000);
        while (dimmed(program.grab(frame)) && !deadline.hasExpired()) {
            program.click(window, save);
            QTest::qWait(1000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(standin.scriptContent(token, QStringLiteral("违禁词检测文案"))
                                     .contains(QStringLiteral("全网最低价")),
                                 10000);
    }
};

QTEST_MAIN(TestSensitiveWindow)
#include "tst_sensitive_window.moc"
