// Office paste with real office HTML on the real X clipboard: documents made at test time by
// the office suite, and a clipboard text as a Windows word processor leaves it, put on the
// clipboard by xclip and pasted with Ctrl+V into the editor.
#include "features/phrases_page/editor/office_rich_paste.h"
#include "features/phrases_page/editor/rich_text_area.h"
#include "features/phrases_page/editor/rich_text_controller.h"
#include "features/phrases_page/editor/rich_text_editor.h"
#include "test_support.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The adjoining literals form a single line without a break. officeSuiteDocument compares it with
// a whole line of the manuscript, so the paragraph in the generated document must hold exactly
// this text.
const QString longSentence = QStringLiteral(
    "这一段很长，办公软件导出网页时会在大约八十列处折行，但粘贴后它仍是一段。"
    "This paragraph is long enough that the office suite wraps it in its HTML somewhere around "
    "the eightieth column, yet it stays one paragraph.");

// Finds an interpreter that can import docx by trying the import, the system's own first and then
// the one on the PATH, since either may lack the module. Gives an empty string if neither works.
QString pythonWithDocx() {
    for (const QString &candidate :
         {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import docx")});
        // waitForFinished is also false when the program could not be started, so a missing
        // interpreter just leads on to the next candidate. The exit code means something only
        // after a normal exit.
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return candidate;
    }
    return QString();
}

// True only if the program ran to a normal end with exit code 0 within the time limit. Its error
// output goes to that of the test.
bool run(const QString &program, const QStringList &arguments, int timeoutMs = 120000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed process to be gone, as a QProcess must not be destroyed while its
        // process still runs.
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The content belongs to another process, so an offered format is not enough: html() fetches the
// data, and an empty answer counts as not ready.
bool clipboardHasHtml() {
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasHtml() && !data->html().isEmpty();
}

} // namespace

// Every test here goes through pasteThroughTheClipboard. The HTML comes from a separate process
// that owns the selection, so an X display and xclip are needed.
class TestOfficeFixtures : public QObject {
    Q_OBJECT
private:
    // Offers the file's bytes as the clipboard's HTML, pastes with Ctrl+V into an editor whose
    // controller carries the office paste hooks, and gives the manuscript the editor then holds.
    QString pasteThroughTheClipboard(const QString &htmlFile) {
        // Empties the clipboard first, so that the wait below cannot be satisfied by HTML left
        // over from an earlier test.
        QGuiApplication::clipboard()->clear();
        QProcess xclip;
        xclip.setProcessChannelMode(QProcess::ForwardedChannels);
        // With -quiet xclip stays in the foreground, so this QProcess is the owner of the
        // selection itself and can be stopped after the paste.
        xclip.start(xclip_, {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                             QStringLiteral("-t"), QStringLiteral("text/html"),
                             QStringLiteral("-quiet"), QStringLiteral("-i"), htmlFile});
        // The failures come back as words, not as an empty string, because
        // imageOnlyClipboardPastesNothing expects an empty manuscript and would otherwise pass
        // without any paste.
        if (!xclip.waitForStarted())
            return QStringLiteral("xclip did not start");
        // A started process does not yet own the selection; pressing Ctrl+V at once could meet an
        // empty clipboard.
        waitUntil(clipboardHasHtml, 15000);

        RichTextController controller;
        installOfficePasteHooks(controller);
        QWidget window;
        window.resize(700, 500);
        // Declared after the controller and the window, so it is destroyed before both: the
        // controller outlives its editor, and the window finds no child on the stack to delete.
        RichTextEditor editor(&controller, &window);
        editor.setGeometry(window.rect());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return QStringLiteral("window not exposed");
        editor.textArea()->setFocus();
        QTest::keyClick(editor.textArea(), Qt::Key_V, Qt::ControlModifier);
        // keyClick handles the key before it returns, so the manuscript can be read right away.
        const QString manuscript = controller.manuscript();

        QGuiApplication::clipboard()->clear();
        xclip.kill();
        xclip.waitForFinished();
        return manuscript;
    }

    // Holds the generated documents and the profile of the office suite, and is removed together
    // with the test object.
    QTemporaryDir dir_;
    QString xclip_;
    QString soffice_;
    QString python_;

private Q_SLOTS:
    // A missing xclip fails the whole run, since no test can do without it. The other two tools
    // serve officeSuiteDocument alone, so their absence is dealt with there: a skip for soffice, a
    // failure for python3-docx.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        xclip_ = QStandardPaths::findExecutable(QStringLiteral("xclip"));
        QVERIFY2(!xclip_.isEmpty(), "xclip is missing: run tools/install-deps.sh");
        soffice_ = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        python_ = pythonWithDocx();
    }

    void officeSuiteDocument() {
        if (soffice_.isEmpty())
            QSKIP("soffice is not installed (package libreoffice-writer-nogui): the office "
                  "suite's HTML cannot be made here");
        QVERIFY2(!python_.isEmpty(), "python3-docx is missing: run tools/install-deps.sh");
        const QString docx = dir_.filePath(QStringLiteral("script.docx"));
        QVERIFY(run(python_, {testDataPath(QStringLiteral("fixtures/make_office_docx.py")), docx}));
        // The profile of its own keeps this run apart from an office suite the user may have open,
        // which would otherwise take over the request or hold the lock.
        QVERIFY(run(soffice_, {QStringLiteral("-env:UserInstallation=file://") +
                                   dir_.filePath(QStringLiteral("profile")),
                               QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                               QStringLiteral("html:HTML (StarWriter)"), QStringLiteral("--outdir"),
                               dir_.path(), docx}));
        // The converter names its output after the input: script.docx becomes script.html in the
        // output directory.
        const QString html = dir_.filePath(QStringLiteral("script.html"));
        QVERIFY(QFile::exists(html));

        const QString manuscript = pasteThroughTheClipboard(html);
        const QStringList lines = manuscript.split(u'\n');
        // Paragraphs stay paragraphs, the wrapped one included; headings and lists go.
        QCOMPARE(lines.size(), 8);
        QVERIFY2(lines[0].startsWith(QStringLiteral("<b>")) &&
                     lines[0].contains(QStringLiteral("Script title")),
                 qPrintable(lines[0]));
        QCOMPARE(lines[1], QStringLiteral("<fc color=\"#FF0000\">Red words</fc> and <b>bold</b> "
                                          "<i>italic</i> <u>underlined</u>"));
        // The words "Black text" and "white marked" come without tags, because black as a text
        // colour and white as a highlight are dropped; the yellow highlight and the blue stay.
        QCOMPARE(lines[2], QStringLiteral("Black text then <mark color=\"#FFFF00\">marked</mark> "
                                          "and white marked and <fc color=\"#0086FF\">蓝色</fc>"));
        QCOMPARE(lines[3], longSentence);
        QCOMPARE(lines[4], QStringLiteral("First item"));
        QCOMPARE(lines[5], QStringLiteral("Second item"));
        QCOMPARE(lines[6], QStringLiteral("Last line"));
        // Seven paragraphs make eight pieces: the last paragraph ends with a newline too, and
        // split gives an empty string after it.
        QCOMPARE(lines[7], QString());
        // Checks over the whole text, so that a heading tag or a dropped colour is also noticed in
        // the title line, which was compared only in part.
        QVERIFY(!manuscript.contains(QStringLiteral("<h")));
        QVERIFY(!manuscript.contains(QStringLiteral("#000000")));
        QVERIFY(!manuscript.contains(QStringLiteral("#FFFFFF")));
    }

    void wordClipboardWithFragmentMarkers() {
        const QString manuscript =
            pasteThroughTheClipboard(testDataPath(QStringLiteral("fixtures/word_cf_html.txt")));
        const QStringList lines = manuscript.split(u'\n');
        QCOMPARE(lines.size(), 6);
        // The drive path of the document before the first content line goes; the header,
        // the page's title and its style sheet do not arrive.
        QCOMPARE(lines[0],
                 QStringLiteral("开场白 Opening words <b><fc color=\"#FF0000\">in red</fc>"
                                "</b> <mark color=\"#FFFF00\">highlighted</mark> and "
                                "near black"));
        QCOMPARE(lines[1], QString());
        // "Background:" here is visible text that looks like a style declaration; the rewriting of
        // office styles must leave it alone.
        QCOMPARE(lines[2], QStringLiteral("<b>Semi</b> <i>bold</i> Background: is a word"));
        QCOMPARE(lines[3], QStringLiteral("<b>Heading two</b>"));
        QCOMPARE(lines[4], QStringLiteral("A long paragraph that the word processor wrapped in "
                                          "its HTML stays one paragraph."));
        QCOMPARE(lines[5], QString());
    }

    void imageOnlyClipboardPastesNothing() {
        const QString html = dir_.filePath(QStringLiteral("image.html"));
        QFile file(html);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><body><!--StartFragment--><img src=\"file:///dev/zero\">"
                   "<!--EndFragment--></body></html>");
        // Closing writes the buffered bytes to disk before xclip opens the file.
        file.close();
        QCOMPARE(pasteThroughTheClipboard(html), QString());
    }
};

QTEST_MAIN(TestOfficeFixtures)
#include "tst_office_fixtures.moc"
