// The sensitive-word page while typing: a 9,900-character text (one paragraph, the worst case:
// the field lays out and the highlighter marks a paragraph at a time) checked by the stand-in
// against 200 hit words, then typed into at its end and in its middle. A keystroke is timed
// from the key press until its frame is drawn. Also the marking alone, on that text and on a
// 256K-unit text where every unit is a hit.
#include "api_server.h"
#include "core/utils/system_ability.h"
#include "features/sensitive_page/sensitive_hit_matcher.h"
#include "features/sensitive_page/sensitive_page.h"
#include "features/sensitive_page/sensitive_vm.h"
#include "main/app_theme.h"
#include "support/bench_support.h"
#include "support/standin_api_thread.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <future>

namespace {

QStringList hitWords() {
    QStringList words;
    for (int i = 0; i < 200; ++i)
        words.append(QStringLiteral("词%1号").arg(i));
    return words;
}

QString checkedText(const QStringList &words) {
    QString text;
    for (int i = 0; text.size() < 9900; ++i)
        text += (i % 7 == 0 ? words[i % 200] : QStringLiteral("大家好欢迎来到直播间"));
    return text.left(9900);
}

struct Figures {
    double median = 0;
    double p95 = 0;
};

Figures figures(QList<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 95 / 100]};
}

// Keystrokes at `position` of the field (-1: its end; elsewhere with the caret's line in the
// middle of the view), each until its frame is drawn.
Figures typing(QPlainTextEdit *field, int position) {
    QTextCursor cursor = field->textCursor();
    if (position < 0)
        cursor.movePosition(QTextCursor::End);
    else
        cursor.setPosition(position);
    field->setTextCursor(cursor);
    if (position >= 0)
        field->centerCursor();
    QCoreApplication::processEvents();
    QList<double> ms;
    for (int i = 0; i < 90; ++i) {
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(field, &release);
        QCoreApplication::processEvents();
        ms.append(timer.nsecsElapsed() / 1e6);
    }
    return figures(ms);
}

Figures marking(const SensitiveHitMatcher &matcher, const QString &text, int runs) {
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto marks = matcher.marks(text);
        ms.append(timer.nsecsElapsed() / 1e6);
        if (marks.isEmpty())
            std::exit(1);
    }
    return figures(ms);
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir home;
    BenchSupport::useHome(home.path());
    QApplication app(argc, argv);
    SystemAbility::resetForTests();
    // The stand-in answers the check with the words found.
    StandinApiThread standin([](StandinApiServer &api) { api.setSensitiveWords(hitWords()); });
    const quint16 port = standin.startAndWait();
    if (port == 0)
        return 1;
    BenchSupport::useStandin(port);
    if (!BenchSupport::signInDemo()) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }

    const QStringList words = hitWords();
    const QString text = checkedText(words);
    // The page as the main frame shows it in the program's window.
    QWidget window;
    AppTheme::apply(&window);
    window.resize(1200, 800);
    auto *page = new SensitivePage(&window);
    page->setGeometry(0, 0, 1200 - 220, 800 - 70);
    window.show();
    auto *field = page->findChild<QPlainTextEdit *>(QStringLiteral("sensitiveField"));
    field->setFocus();
    QApplication::clipboard()->setText(text);
    field->paste();
    page->findChild<QPushButton *>(QStringLiteral("detect"))->click();
    const SensitiveVm *vm = page->viewModel();
    if (!BenchSupport::waitUntil([&] { return !vm->loading() && !vm->hits().isEmpty(); })) {
        std::fprintf(stderr, "the check did not answer\n");
        return 1;
    }
    const Figures atEnd = typing(field, -1);
    // Back to 9,900 characters, so the middle's keystrokes stay within the field's limit too.
    field->setPlainText(text);
    const Figures inMiddle = typing(field, 4950);

    const SensitiveHitMatcher matcher(words);
    const Figures marks = marking(matcher, text, 90);
    const Figures everyUnit =
        marking(SensitiveHitMatcher({QStringLiteral("a")}), QString(256 * 1024, u'a'), 5);
    std::printf("keystroke in %d characters, %d of %d hit words found, at the end: median %.2f ms,"
                " p95 %.2f ms; in the middle: median %.2f ms, p95 %.2f ms\n",
                int(text.size()), int(vm->hits().size()), int(words.size()), atEnd.median,
                atEnd.p95, inMiddle.median, inMiddle.p95);
    std::printf("finding the marks alone: median %.2f ms, p95 %.2f ms\n", marks.median, marks.p95);
    std::printf("marking 262144 units, every one a hit: median %.1f ms\n", everyUnit.median);
    std::fflush(stdout);
    return 0;
}
