// The sensitive-word check in the real program against the stand-in: a pasted text with two
// hit words, checked, each marked where it stands in the text, counted and listed.
#include "main/app_theme.h"
#include "program_run.h"
#include "test_support.h"
#include "widgets/page_pieces.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <limits>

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

// The marks in the field, left to right: runs of columns under a hit word's light red.
QList<QPair<int, int>> markedColumns(const QImage &shot, const QRect &area) {
    QList<QPair<int, int>> runs;
    for (int x = area.left(); x <= area.right(); ++x) {
        int marked = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            marked += near(shot.pixelColor(x, y), 0xFDECEA, 4) ? 1 : 0;
        if (marked < 4)
            continue;
        if (!runs.isEmpty() && x - runs.last().second <= 2)
            runs.last().second = x;
        else
            runs.append({x, x});
    }
    return runs;
}

// How much red ink a pixel carries on the summary's light background: 0 (none) to 255.
int ink(const QColor &color) {
    return std::clamp((0xF5 - color.green()) * 255 / (0xF5 - 0x39), 0, 255);
}

// The ink of an area, cut to where there is any.
QImage inkOf(const QImage &image, const QRect &area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (ink(image.pixelColor(x, y)) > 64)
                box |= QRect(x, y, 1, 1);
    QImage out(box.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            out.bits()[y * out.bytesPerLine() + x] =
                uchar(ink(image.pixelColor(box.left() + x, box.top() + y)));
    return out;
}

// The summary's first line (its red heading, above the chips) as the program drew it.
QImage summaryHeading(const QImage &shot, const QRect &summary) {
    int top = -1;
    int bottom = -1;
    for (int y = summary.top(); y <= summary.bottom(); ++y) {
        bool inked = false;
        for (int x = summary.left(); x <= summary.right() && !inked; ++x)
            inked = near(shot.pixelColor(x, y), 0xE53935, 40);
        if (inked && top < 0)
            top = y;
        if (inked)
            bottom = y;
        else if (top >= 0 && y - bottom > 3)
            break;
    }
    if (top < 0)
        return {};
    return inkOf(shot, QRect(summary.left(), top - 3, summary.width(), bottom - top + 7));
}

// The heading as the page writes it for `count` words: its label under the program's theme.
QImage headingFor(int count) {
    QWidget root;
    AppTheme::apply(&root);
    QLabel *label =
        PagePieces::plainLabel(QStringLiteral("共发现 %1 处文稿中的违禁词：").arg(count),
                               QStringLiteral("font-size: 14px; color: #E53935;"));
    label->setParent(&root);
    label->ensurePolished();
    label->resize(label->sizeHint());
    QImage image(label->size(), QImage::Format_RGB32);
    image.fill(QColor(0xFFF5F5));
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return inkOf(image, image.rect());
}

// How far two ink pictures are apart, laid over each other at their top left corners.
qint64 distance(const QImage &a, const QImage &b) {
    qint64 sum = 0;
    for (int y = 0; y < std::max(a.height(), b.height()); ++y)
        for (int x = 0; x < std::max(a.width(), b.width()); ++x) {
            const auto at = [x, y](const QImage &image) {
                return x < image.width() && y < image.height()
                           ? image.constBits()[y * image.bytesPerLine() + x]
                           : 0;
            };
            sum += std::abs(at(a) - at(b));
        }
    return sum;
}

// The number of words the summary's heading reads, among 1 to 5; 0 when none is near.
int countShownIn(const QImage &shot, const QRect &summary) {
    const QImage heading = summaryHeading(shot, summary);
    if (heading.isNull())
        return 0;
    QList<qint64> distances;
    for (int count = 1; count <= 5; ++count)
        distances.append(distance(heading, headingFor(count)));
    const auto best = std::min_element(distances.begin(), distances.end());
    qint64 next = std::numeric_limits<qint64>::max();
    for (auto it = distances.begin(); it != distances.end(); ++it)
        if (it != best)
            next = std::min(next, *it);
    // The digit is the only difference between the candidates: the best one has to stand out.
    return *best * 2 < next ? int(best - distances.begin()) + 1 : 0;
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
        // Each hit word is marked where it stands: "全网最低", and after "价, " the half as wide
        // "绝对".
        QList<QPair<int, int>> marks;
        QTRY_COMPARE_WITH_TIMEOUT((marks = markedColumns(program.grab(frame), field)).size(), 2,
                                  10000);
        const int first = marks[0].second - marks[0].first + 1;
        const int second = marks[1].second - marks[1].first + 1;
        QVERIFY2(second > 20 && std::abs(first - 2 * second) <= 6,
                 qPrintable(QStringLiteral("marks %1 and %2 px wide").arg(first).arg(second)));
        // The summary counts the two words.
        const QRect summary(panel.left(), panel.top(), panel.width(), 450);
        int counted = 0;
        QTRY_COMPARE_WITH_TIMEOUT((counted = countShownIn(program.grab(frame), summary)), 2, 10000);
        // Its two chips: red text under the heading.
        QVERIFY(count(program.grab(frame), summary, 0xE53935) > 100);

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
