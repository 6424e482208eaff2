// The script library with 10,000 scripts in the stand-in (its own process, a database file):
// from a click on a page number of the script list to its rows on screen, and saving a script
// from the edit dialog (encoding the editor's document and the request). Medians and p95 over
// repeated runs. With --grab <folder> it also writes pictures of the list, the edit dialog and
// the folder sheet.
#include "core/api/api.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "features/phrases_page/edit_word/page_edit_word.h"
#include "features/phrases_page/folder_choice/page_folder_choice.h"
#include "features/phrases_page/phrases_page.h"
#include "features/phrases_page/phrases_table.h"
#include "features/phrases_page/phrases_view_parts.h"
#include "features/phrases_page/phrases_vm.h"
#include "main/app_theme.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

namespace {
using BenchSupport::await;
using BenchSupport::startStandin;
using BenchSupport::waitUntil;

// Sorts its own copy of the times, which must not be empty. The p95 index is cut to a whole
// number: 60 runs give entry 57, and 30 runs give 28. The verdict rests on p95 alone and is only
// printed; the exit code stays 0 when it says OVER.
void report(const char *what, QList<double> ms, double limitMs) {
    std::sort(ms.begin(), ms.end());
    const double median = ms.at(ms.size() / 2);
    const double p95 = ms.at(qMin(ms.size() - 1, qsizetype(ms.size() * 0.95)));
    std::printf("%s: median %.1f ms, p95 %.1f ms, max %.1f ms over %d runs (limit %.0f ms) %s\n",
                what, median, p95, ms.last(), int(ms.size()), limitMs,
                p95 < limitMs ? "ok" : "OVER");
}

void grab(QWidget *window, const QString &folder, const QString &name) {
    // Without --grab the folder is empty, so the calls in main need no check of their own and cost
    // no waiting time.
    if (folder.isEmpty())
        return;
    // The condition is never true, so this waits the full 400 ms.
    waitUntil([] { return false; }, 400); // animations settle
    window->grab().save(QDir(folder).filePath(name));
}
} // namespace

int main(int argc, char **argv) {
    QTemporaryDir home;
    BenchSupport::useHome(home.path());
    // Takes the offscreen platform only if none was chosen, so a run on a real screen stays
    // possible. It has to come before QApplication, which reads the variable when it is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList arguments = app.arguments();
    const qsizetype grabAt = arguments.indexOf(QStringLiteral("--grab"));
    // Index 0 is the program itself. If --grab is the last argument, value() returns an empty
    // string and no pictures are written.
    const QString grabFolder = grabAt > 0 ? arguments.value(grabAt + 1) : QString();
    const QString buildDir = BenchSupport::buildDir();

    QProcess standin;
    const quint16 port =
        startStandin(standin, buildDir,
                     {QStringLiteral("--db"), home.filePath(QStringLiteral("db.sqlite")),
                      QStringLiteral("--seed-scripts"), QStringLiteral("10000")},
                     60000);
    if (port == 0) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    BenchSupport::useStandin(port);
    if (!BenchSupport::signInDemo()) {
        std::fprintf(stderr, "signing in failed\n");
        return 1;
    }

    QWidget window;
    window.resize(1200, 800);
    AppTheme::apply(&window);
    ToastLayer::instance().setHost(&window);
    auto *page = new PhrasesPage(&window);
    page->setGeometry(window.rect());
    window.show();
    PhrasesVm *vm = page->vm();
    // Asks for more than 10,000, so a list of exactly the seeded number does not pass, and a total
    // that arrives while loading still runs does not either.
    if (!waitUntil([vm] { return vm->total() > 10000 && !vm->loading(); })) {
        std::fprintf(stderr, "the list did not load\n");
        return 1;
    }
    std::printf("script list: %lld scripts, %d pages\n", qlonglong(vm->total()), vm->lastPage());
    grab(&window, grabFolder, QStringLiteral("phrases.png"));

    QList<double> clicks;
    for (int run = 0; run < 60; ++run) {
        // Jumps through the list instead of walking it: with 1,000 pages, runs 0, 1 and 11 go to
        // pages 1, 98 and 68.
        const int target = 1 + (run * 97) % vm->lastPage();
        const QString name = QStringLiteral("page%1").arg(target);
        auto *button = page->pagination()->findChild<QToolButton *>(name);
        QElapsedTimer timer;
        timer.start();
        // The pagination may have no button for a distant page. The choice is then made through
        // pageChosen, which counts from 0, while the button names and vm->page() count from 1.
        if (button && button->isEnabled())
            button->click();
        else
            page->pagination()->pageChosen(target - 1);
        // The page number is part of the condition because rows of the previous page may still be
        // in the table.
        waitUntil([&] {
            return !vm->loading() && vm->page() == target && page->table()->rowCount() > 0;
        });
        QCoreApplication::processEvents(); // the rows laid out and painted
        page->repaint();
        clicks.append(timer.nsecsElapsed() / 1e6);
    }
    report("page click to rows", clicks, 200);

    EditWordArgs args;
    args.id = vm->scripts().first().id;
    PageEditWord::show(page, args);
    PageEditWord *dialog = window.findChild<PageEditWord *>();
    // Saving can only be timed once the dialog has its script and allows it.
    if (!dialog || !waitUntil([dialog] { return dialog->vm()->canSave(); })) {
        std::fprintf(stderr, "the edit dialog did not load\n");
        return 1;
    }
    grab(&window, grabFolder, QStringLiteral("edit_word.png"));
    QList<double> saves;
    for (int run = 0; run < 30; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Each run saves the same open dialog again. A failed save ends the benchmark, so the
        // figures hold successful saves only.
        const Result<bool> saved = await(dialog->vm()->save());
        if (!saved.ok() || !saved.value()) {
            std::fprintf(stderr, "saving failed\n");
            return 1;
        }
        saves.append(timer.nsecsElapsed() / 1e6);
    }
    report("editor save", saves, 100);

    if (!grabFolder.isEmpty()) {
        PageFolderChoice::show(dialog);
        // Waits for a folder entry, so that the picture does not show a sheet still loading.
        waitUntil([&] { return window.findChild<QWidget *>(QStringLiteral("folder_1")); });
        grab(&window, grabFolder, QStringLiteral("folder_sheet.png"));
    }
    // The toast layer is a single shared instance that outlives this window, so it must let go of
    // it before the window is destroyed.
    ToastLayer::instance().setHost(nullptr);
    standin.terminate();
    // Gives the process up to five seconds to end before the temporary folder with its database
    // file is removed.
    standin.waitForFinished(5000);
    return 0;
}
