/*
 * Exercises the text controller with no view attached: a manuscript string, plain text or mime
 * data goes in, selections and edits follow, and the result is read back through manuscript() or
 * plainText(). Positions count characters with a line end as one, and selections, formatting and
 * replacement share that numbering. A manuscript keeps styles as tags, while plain text has none
 * and ends with a newline. Tests build their own controllers, so no state passes between them.
 */
#include "features/phrases_page/editor/rich_text_controller.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Leaves the controller's selection on the range it asked about, so a caller that needs its
// earlier selection must set it again.
QVariantMap styleAt(RichTextController &controller, int start, int end) {
    controller.setSelection(start, end);
    return controller.selectionStyle();
}

// Plays the part of a view: the text goes in through a cursor taken from the controller, and
// syncFromView then receives that cursor, which now stands behind the new text.
void typeText(RichTextController &controller, const QString &text) {
    QTextCursor cursor = controller.textCursor();
    cursor.insertText(text);
    controller.syncFromView(cursor);
}

} // namespace

class TestRichTextController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What is opened is what is saved, for every form the manuscript writer produces.
    void manuscriptRoundTrip_data() {
        QTest::addColumn<QString>("manuscript");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain-lines") << "one\ntwo\n\nthree";
        QTest::newRow("trailing-empty-line") << "abc\n";
        QTest::newRow("leading-empty-lines") << "\n\nabc";
        // Tags close and reopen wherever the style changes, so the bold b and the bold italic c
        // get a <b> of their own instead of sharing one.
        QTest::newRow("runs") << "a<b>b</b><b><i>c</i></b><u color=\"#FF0000\">d</u>"
                                 "<fc color=\"#0086FF\">e</fc><mark color=\"#FBFC7F\">f</mark>";
        QTest::newRow("full-nesting")
            << "<b><i><u color=\"#00FF00\"><mark color=\"#0000FF\">x</mark></u></i></b>";
        // Heading tags enclose a single line, and the newline stands after the closing tag.
        QTest::newRow("headings") << "<h1>Title</h1>\nbody\n<h3><b>Sub</b></h3>";
        QTest::newRow("chinese") << "第一行<b>加粗</b>\n第二行";
    }
    void manuscriptRoundTrip() {
        QFETCH(QString, manuscript);
        RichTextController controller;
        controller.loadManuscript(manuscript);
        QCOMPARE(controller.manuscript(), manuscript);
    }

    // Bad manuscripts open without harm and save back what the reader made of them.
    void badManuscripts_data() {
        QTest::addColumn<QString>("manuscript");
        QTest::addColumn<QString>("saved");
        // Both tags stay in force to the end of the text. Saving splits it into a bold run and a
        // bold italic run, each properly closed.
        QTest::newRow("unclosed-tags") << "<b>bold<i>both"
                                       << "<b>bold</b><b><i>both</i></b>";
        QTest::newRow("stray-closer") << "</b>x"
                                      << "x";
        // A less-than sign followed by a space opens no tag and is saved unchanged, unlike the one
        // in plainTextStaysText, which has a letter behind it.
        QTest::newRow("lone-less-than") << "a < b"
                                        << "a < b";
        // Only the tag itself goes; the space on either side of it stays, which leaves two in a
        // row.
        QTest::newRow("unknown-tag") << "a <q> b"
                                     << "a  b";
        QTest::newRow("size-is-dropped") << "<size val=18>x</size>"
                                         << "x";
        // The levels differ, so neither tag makes a heading and just the text is left.
        QTest::newRow("mismatched-heading") << "<h1>Title</h2>"
                                            << "Title";
    }
    void badManuscripts() {
        QFETCH(QString, manuscript);
        QFETCH(QString, saved);
        RichTextController controller;
        controller.loadManuscript(manuscript);
        QCOMPARE(controller.manuscript(), saved);
    }

    void megabyteLineOpens() {
        RichTextController controller;
        // 1 << 20 is 1,048,576 characters in a single line. The tags <b> and </b> add 3 + 4 = 7
        // more, and the one pair shows that the long line is still saved as one run.
        const QString line = QString(1 << 20, u'字');
        controller.loadManuscript(QStringLiteral("<b>") + line + QStringLiteral("</b>"));
        QCOMPARE(controller.document()->blockCount(), 1);
        QCOMPARE(controller.manuscript().size(), line.size() + 7);
    }

    void openingIsNotAnUndoStep() {
        RichTextController controller;
        QSignalSpy edits(&controller, &RichTextController::contentChanged);
        controller.loadManuscript(QStringLiteral("<b>kept</b>"));
        // Loading emits no contentChanged, so a listener that marks a phrase as edited is not set
        // off by opening it.
        QCOMPARE(edits.count(), 0);
        QVERIFY(!controller.document()->isUndoAvailable());
        QVERIFY(!controller.isModified());
        QCOMPARE(controller.selectionStart(), 0);
        // With nothing to take back, undo must leave the loaded text alone instead of emptying the
        // document.
        controller.undo();
        QCOMPARE(controller.manuscript(), QStringLiteral("<b>kept</b>"));

        // One insertion gives one signal and one undo step, and undoing it stops at the loaded
        // text.
        typeText(controller, QStringLiteral("x"));
        QCOMPARE(edits.count(), 1);
        QVERIFY(controller.isModified());
        controller.undo();
        QCOMPARE(controller.manuscript(), QStringLiteral("<b>kept</b>"));
    }

    // Text arriving as plain text, or typed, is text: tags in it are never read as styles.
    void plainTextStaysText() {
        RichTextController controller;
        controller.loadPlainText(QStringLiteral("<b>x</b>\r\n<p>y"));
        // The CRLF pair turns into one newline, and the last line gets one as well although the
        // input had none.
        QCOMPARE(controller.plainText(), QStringLiteral("<b>x</b>\n<p>y\n"));
        RichTextController reopened;
        reopened.loadManuscript(controller.manuscript());
        // The full-width signs come from manuscript(), which swaps a less-than sign that would
        // read as a tag. The first controller still holds the ordinary sign, as its plainText()
        // shows, and the greater-than signs are left as they are.
        QCOMPARE(reopened.plainText(), QStringLiteral("＜b>x＜/b>\n＜p>y\n"));
        QVERIFY(reopened.selectionStyle().isEmpty());
    }

    void shiftEnterIsALineEnd() {
        RichTextController controller;
        // Qt's text widgets insert U+2028 for Shift+Enter, which breaks the line inside a block.
        // Both output forms must write it as an ordinary newline, or the break would be lost on
        // reopening.
        typeText(controller, QStringLiteral("a") + QChar(QChar::LineSeparator) + "b");
        QCOMPARE(controller.manuscript(), QStringLiteral("a\nb"));
        QCOMPARE(controller.plainText(), QStringLiteral("a\nb\n"));
    }

    void selectionStyle() {
        RichTextController controller;
        // Positions here: a0 b1 c2 d3, line end 4, e5 f6. A style is reported only if the whole
        // selection has it, so 0 to 2 is bold, while 0 to 3 takes in the plain c and is not.
        controller.loadManuscript(QStringLiteral("<b>ab</b>cd\n<h2><b>ef</b></h2>"));
        QCOMPARE(styleAt(controller, 0, 2).value("bold"), QVariant(true));
        QVERIFY(!styleAt(controller, 0, 3).contains("bold"));
        // The heading is reported although the selection stops before the line end, unlike in
        // attributeKeysIn, which needs the line end inside the range.
        QCOMPARE(styleAt(controller, 5, 7).value("header"), QVariant(2));
        QVERIFY(!styleAt(controller, 3, 7).contains("header"));
        // A caret takes the style of the text before it.
        controller.setSelection(1, 1);
        QCOMPARE(controller.selectionStyle().value("bold"), QVariant(true));
    }

    void pendingStyleAppliesToTyping() {
        RichTextController controller;
        controller.loadManuscript(QStringLiteral("ab"));
        controller.setSelection(2, 2);
        // With no text selected the style is held for the next typing. The manuscript changes once
        // c is typed, and the "ab" before it stays plain.
        controller.formatSelection("bold", true);
        QCOMPARE(controller.selectionStyle().value("bold"), QVariant(true));
        typeText(controller, QStringLiteral("c"));
        QCOMPARE(controller.manuscript(), QStringLiteral("ab<b>c</b>"));
        // An invalid QVariant removes a style. Without this call the d would follow the bold c and
        // take its style.
        controller.formatSelection("bold", QVariant());
        typeText(controller, QStringLiteral("d"));
        QCOMPARE(controller.manuscript(), QStringLiteral("ab<b>c</b>d"));
    }

    void formatAndRemoveOverRanges() {
        RichTextController controller;
        controller.loadManuscript(QStringLiteral("<b>ab</b>cd"));
        // 1 to 4 covers b, c and d, across the end of the bold run. The colour splits that run,
        // since a stays uncoloured, and is written inside the bold tags.
        controller.setSelection(1, 4);
        controller.formatSelection("color", QStringLiteral("#0086FF"));
        QCOMPARE(controller.manuscript(),
                 QStringLiteral(
                     "<b>a</b><b><fc color=\"#0086FF\">b</fc></b><fc color=\"#0086FF\">cd</fc>"));
        controller.formatSelection("bold", QVariant());
        controller.formatSelection("color", QVariant());
        QCOMPARE(controller.manuscript(), QStringLiteral("<b>a</b>bcd"));
        // One toolbar action is one undo step.
        controller.undo();
        // Just the colour removal comes back. The bold was removed by a separate call, so it stays
        // off and b, c and d form one coloured run.
        QCOMPARE(controller.manuscript(), QStringLiteral("<b>a</b><fc color=\"#0086FF\">bcd</fc>"));
    }

    void headingKeysOnlyWhereTheLineEndIsSelected() {
        RichTextController controller;
        controller.loadManuscript(QStringLiteral("<h1><b>Title</b></h1>\nnext"));
        // "Title" fills 0 to 4 and its line end is at 5, so 0 to 6 includes the line end and 0 to
        // 5 does not. The heading is an attribute of the line end, and formatting the longer range
        // clears it while the bold text keeps its style.
        QVERIFY(controller.attributeKeysIn(0, 6).contains("header"));
        QVERIFY(!controller.attributeKeysIn(0, 5).contains("header"));
        controller.formatRange(0, 6, "header", QVariant());
        QCOMPARE(controller.manuscript(), QStringLiteral("<b>Title</b>\nnext"));
    }

    void replaceRangeIsOneStepWithCaretAfter() {
        RichTextController controller;
        controller.loadManuscript(QStringLiteral("<h2>abcd</h2>"));
        // Takes 2 characters out at position 1, "bc", and puts in 4: X, a line end, Y and a line
        // end. The caret argument 1 + 4 = 5 is the place just before d. The new line ends carry no
        // heading, so h2 stays with the original line end and only d keeps it.
        controller.replaceRange(1, 2,
                                {{QStringLiteral("X\nY"), QVariant(), {{"italic", true}}},
                                 {QStringLiteral("\n"), QVariant(), {}}},
                                1 + 4);
        QCOMPARE(controller.manuscript(), QStringLiteral("a<i>X</i>\n<i>Y</i>\n<h2>d</h2>"));
        QCOMPARE(controller.selectionStart(), 5);
        controller.undo();
        QCOMPARE(controller.manuscript(), QStringLiteral("<h2>abcd</h2>"));
    }

    // Pasted or dropped HTML never reads a resource, and an image pastes nothing.
    void pastesHtmlWithoutResources_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("saved");
        // /dev/zero never ends, so a controller that tried to load the image would hang here
        // instead of failing a comparison.
        QTest::newRow("image-from-dev-zero")
            << "<p>a<img src=\"file:///dev/zero\">b</p>" << QString() << "ab";
        QTest::newRow("image-only") << "<img src=\"file:///dev/zero\" width=10>" << QString() << "";
        // HTML that yields no content gives way to the plain text offered beside it.
        QTest::newRow("image-only-with-text") << "<img src=\"x.png\">"
                                              << "alt"
                                              << "alt";
        QTest::newRow("style-sheet-link")
            << "<html><head><link rel=stylesheet href=\"file:///dev/zero\"></head><body>"
               "<p style=\"background:url(file:///dev/zero)\"><b>x</b></p></body></html>"
            << QString() << "<b>x</b>";
        // The fallback text is inserted as text, so its tags are saved with the full-width sign
        // and not read as bold.
        QTest::newRow("blank-html-falls-back-to-text") << "   "
                                                       << "<b>t</b>"
                                                       << "＜b>t＜/b>";
    }
    void pastesHtmlWithoutResources() {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(QString, saved);
        RichTextController controller;
        QMimeData data;
        data.setHtml(html);
        // An empty column means that the mime data offers no text format, which differs from
        // offering an empty one.
        if (!text.isEmpty())
            data.setText(text);
        controller.paste(&data, false);
        QCOMPARE(controller.manuscript(), saved);
    }

    void imageDataPastesNothing() {
        RichTextController controller;
        QMimeData data;
        data.setImageData(QImage(4, 4, QImage::Format_RGB32));
        controller.paste(&data, false);
        QVERIFY(controller.isEmpty());
    }

    void pasteHooks() {
        RichTextController controller;
        controller.loadManuscript(QStringLiteral("ab"));
        controller.setSelection(1, 1);
        int asked = 0;
        bool answer = true;
        // Returning true stops the paste before anything is inserted. The lambda captures answer
        // by reference, so changing the variable later changes what the hook returns.
        controller.setPasteHook([&] {
            ++asked;
            return answer;
        });
        QList<bool> outside;
        // An empty optional lets the controller insert the operations it was going to insert. The
        // list records fromOutside once per call, and a paste stopped by the first hook never gets
        // this far.
        controller.setRichPasteHook([&](const QList<EditorOperation> &, bool fromOutside) {
            outside.append(fromOutside);
            return std::optional<QList<EditorOperation>>();
        });
        QMimeData data;
        data.setHtml(QStringLiteral("<b>X</b>"));
        controller.paste(&data, true);
        QCOMPARE(asked, 1);
        QCOMPARE(controller.manuscript(), QStringLiteral("ab"));

        answer = false;
        controller.paste(&data, true);
        QCOMPARE(controller.manuscript(), QStringLiteral("a<b>X</b>b"));
        QCOMPARE(controller.selectionStart(), 2);
        // The HTML is still in the data and only the internal format is added. This paste also
        // passes false, does not ask the first hook again, so asked stays at 2, and reaches the
        // second hook with fromOutside false.
        data.setData(RichTextController::internalCopyFormat(), "1");
        controller.paste(&data, false);
        QCOMPARE(asked, 2);
        QCOMPARE(outside, QList<bool>({true, false}));
    }
};

// Qt Test runs the private slots in turn and feeds a slot once per row of its _data partner.
// Because the class is declared in a .cpp file, the moc output has to be included after it.
QTEST_MAIN(TestRichTextController)
#include "tst_rich_text_controller.moc"
