// Sensitive-word marks while typing: a 9,999-character text (one paragraph, the worst case, as
// the highlighter works a paragraph at a time) checked against 200 hit words; each keystroke
// re-marks its paragraph. Prints the median and p95 time of a keystroke.
#include "features/sensitive_page/sensitive_highlighter.h"
#include "widgets/length_limited_text_edit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QStringList words;
    for (int i = 0; i < 200; ++i)
        words.append(QStringLiteral("词%1号").arg(i));
    QString text;
    for (int i = 0; text.size() < 9900; ++i)
        text += (i % 7 == 0 ? words[i % 200] : QStringLiteral("大家好欢迎来到直播间"));
    // The same typing with and without marks: the difference is what marking costs.
    const auto typing = [&](bool marked) {
        LengthLimitedTextEdit field(9999);
        field.resize(800, 600);
        auto *highlighter = new SensitiveHighlighter(field.document());
        highlighter->setWords(marked ? words : QStringList{});
        field.setPlainText(text.left(9900));
        field.show();
        QCoreApplication::processEvents();
        field.moveCursor(QTextCursor::End);
        QList<double> ms;
        for (int i = 0; i < 90; ++i) {
            QElapsedTimer timer;
            timer.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(&field, &press);
            QCoreApplication::processEvents();
            ms.append(timer.nsecsElapsed() / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        return ms;
    };
    const QList<double> plain = typing(false);
    const QList<double> ms = typing(true);
    const SensitiveHitMatcher matcher(words);
    const QString whole = text.left(9900);
    QList<double> marking;
    for (int i = 0; i < 90; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto marks = matcher.marks(whole);
        marking.append(timer.nsecsElapsed() / 1e6);
        if (marks.isEmpty())
            return 1;
    }
    std::sort(marking.begin(), marking.end());
    std::printf("finding the marks alone: median %.2f ms, p95 %.2f ms\n", marking[45], marking[85]);
    std::printf("keystroke in %d characters, %d hit words: median %.2f ms, p95 %.2f ms;"
                " without marks: median %.2f ms, p95 %.2f ms\n",
                int(text.left(9900).size()), int(words.size()), ms[45], ms[85], plain[45],
                plain[85]);
    std::fflush(stdout);
    return 0;
}
