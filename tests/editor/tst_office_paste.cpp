/*
 * Tests how office HTML is cleaned on its way into the editor, first step by step and then as a
 * whole paste. preprocessOfficeHtml rewrites office spellings in styles, _htmlToDelta turns the
 * HTML into operations, and sanitizeOfficePasteDelta drops what a manuscript does not take over.
 * pastedManuscript runs this chain and serves as the yardstick for pasteOfficeHtmlIfAvailable,
 * which reads the clipboard itself. The clipboard is shared by the tests, so each one that pastes
 * from it sets or clears it first. The last tests install the paste hooks and send real key
 * presses to a RichTextArea.
 */
#include "features/phrases_page/editor/editor_html_reader.h"
#include "features/phrases_page/editor/office_rich_paste.h"
#include "features/phrases_page/editor/rich_text_area.h"
#include "features/phrases_page/editor/rich_text_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QTextDocument>

using namespace office_rich_paste_detail;

namespace {

// The manuscript that an office paste of `html` into an empty editor leaves.
QString pastedManuscript(const QString &html) {
    RichTextController controller;
    // The steps nest from the inside out: the styles are rewritten before the HTML is read, and
    // the operations are cleaned before they reach the document.
    controller.replaceRange(0, 0,
                            sanitizeOfficePasteDelta(_htmlToDelta(preprocessOfficeHtml(html))), 0);
    return controller.manuscript();
}

// Builds a text operation. The middle member holds an embed and stays invalid here; the row
// "embeds-ignored" shows one that is filled.
EditorOperation op(const QString &text, const QVariantMap &attributes = {}) {
    return {text, QVariant(), attributes};
}

// A null string leaves its format off the clipboard, while an empty or blank one is still offered.
// The rows "no-html" and "blank-html" of clipboardPaste rely on this difference.
void setClipboardHtml(const QString &html, const QString &text = QString()) {
    auto *data = new QMimeData;
    if (!html.isNull())
        data->setHtml(html);
    if (!text.isNull())
        data->setText(text);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace

// Makes the list usable as a column type in sanitizesLines_data. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(QList<EditorOperation>)

class TestOfficePaste : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void extractsTheFragment_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("fragment");
        // With both markers in order, just what lies between them is given. The CRLF between the
        // paragraphs becomes a single LF.
        QTest::newRow("both-markers")
            << "Version:0.9\r\nSourceURL:file:///C:/a.docx\r\n<html><head><title>T</title></head>"
               "<body><!--StartFragment--><p>x</p>\r\n<p>y</p><!--EndFragment--></body></html>"
            << "<p>x</p>\n<p>y</p>";
        // Markers in the wrong order enclose nothing and count as absent. The text is then cut
        // before the html tag, which removes "pre", and the markers stay in as plain comments.
        QTest::newRow("reversed-markers")
            << "pre<html><!--EndFragment--><p>x</p><!--StartFragment--></html>"
            << "<html><!--EndFragment--><p>x</p><!--StartFragment--></html>";
        // One marker alone is not enough, so the cut falls before the html tag here too, which is
        // found in capitals as well.
        QTest::newRow("start-marker-only")
            << "Version:1.0\n<HTML><body><!--StartFragment--><p>x</p></body></HTML>"
            << "<HTML><body><!--StartFragment--><p>x</p></body></HTML>";
        // With neither a pair of markers nor an html tag there is nothing to cut by, and the input
        // comes back whole.
        QTest::newRow("end-marker-only") << "<p>x</p><!--EndFragment-->"
                                         << "<p>x</p><!--EndFragment-->";
        QTest::newRow("begins-with-html") << "<html><p>x</p></html>"
                                          << "<html><p>x</p></html>";
        // The title goes together with its text, even across a line break; the emptied head stays.
        QTest::newRow("title-removed")
            << "<html><head><title>Doc\ntitle</title></head><p>x</p></html>"
            << "<html><head></head><p>x</p></html>";
        QTest::newRow("old-mac-line-ends") << "<p>a</p>\r<p>b</p>"
                                           << "<p>a</p>\n<p>b</p>";
    }
    void extractsTheFragment() {
        QFETCH(QString, html);
        QFETCH(QString, fragment);
        QCOMPARE(extractOfficeHtmlFragment(html), fragment);
    }

    // Only style values change: visible text and anything across a tag stay as they are, and
    // line breaks of the source are not turned into line breaks of the text.
    void rewritesStyleValuesOnly_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("rewritten");
        // Both 600 and "bolder" become the plain word bold. The property name is written in lower
        // case with a closing semicolon, and the kind of quotes around the attribute stays.
        QTest::newRow("weights")
            << "<span style=\"font-weight: 600\">a</span><span style='FONT-WEIGHT:bolder;'>b</span>"
            << "<span style=\"font-weight:bold;\">a</span><span style='font-weight:bold;'>b</span>";
        // A weight that is not bold is left as written, since it is what switches off the bold of
        // the b.
        QTest::newRow("normal-weight-stays") << "<b style=\"font-weight:normal\">a</b>"
                                             << "<b style=\"font-weight:normal\">a</b>";
        // The office property becomes an ordinary background colour. The blanks around its value
        // go, and the declaration after it is untouched.
        QTest::newRow("highlight") << "<span style=\"mso-highlight: yellow ;color:red\">a</span>"
                                   << "<span style=\"background-color:yellow;color:red\">a</span>";
        // A shorthand that holds just a colour can be written as background-color without losing
        // anything; the next row has an image and therefore stays.
        QTest::newRow("background-shorthand") << "<span style=\"background: #ff0\">a</span>"
                                              << "<span style=\"background-color:#ff0;\">a</span>";
        QTest::newRow("background-image-stays") << "<p style=\"background:url(x.png)\">a</p>"
                                                << "<p style=\"background:url(x.png)\">a</p>";
        // The same spellings as above, but between tags: text the reader sees must come through
        // letter for letter.
        QTest::newRow("visible-text-stays")
            << "<p>Background: is a word; font-weight: 700; mso-highlight: red;</p>"
            << "<p>Background: is a word; font-weight: 700; mso-highlight: red;</p>";
        // "background:" in the text and "blue;" in the next element would form a declaration if
        // the tags between them were overlooked.
        QTest::newRow("no-rule-across-tags")
            << "<p style=\"color:red\">background:</p><span>blue;</span>"
            << "<p style=\"color:red\">background:</p><span>blue;</span>";
        // Inside a style element the closing brace ends a value as well as a semicolon does, so a
        // last declaration without a semicolon is rewritten and gets one.
        QTest::newRow("style-element")
            << "<style>p { background: #ffff00 } .b { font-weight: 700 }</style><p>x</p>"
            << "<style>p { background-color:#ffff00;} .b { font-weight:bold;}</style><p>x</p>";
        // Only a real style element holds CSS: not a tag that merely begins with "style",
        // nor a "<style>" inside a script or a comment, nor a quoted ">" in a tag.
        QTest::newRow("style-tags-that-are-none")
            << "<style:x>Background: red</style:x><script><style></script><p>Background: red"
               "</p><!-- <style> -->Background: red"
            << "<style:x>Background: red</style:x><script><style></script><p>Background: red"
               "</p><!-- <style> -->Background: red";
        // The tag ends at the second ">", not at the quoted one. The style attribute after the
        // title is therefore rewritten, while the equal words in the text are not.
        QTest::newRow("quoted-greater-than-in-a-tag")
            << "<p title=\"a>b\" style=\"background: red\">Background: red</p>"
            << "<p title=\"a>b\" style=\"background-color:red;\">Background: red</p>";
        QTest::newRow("source-line-breaks-stay") << "<p>one long\nparagraph</p>"
                                                 << "<p>one long\nparagraph</p>";
    }
    void rewritesStyleValuesOnly() {
        QFETCH(QString, html);
        QFETCH(QString, rewritten);
        QCOMPARE(preprocessOfficeHtml(html), rewritten);
    }

    void sourcePaths_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isSource");
        QTest::newRow("source-url") << "SourceURL:file:///C:/Users/a/b.docx" << true;
        // Blanks before the name and before the colon, and lower case, make no difference.
        QTest::newRow("source-url-spaced") << "  sourceurl : x" << true;
        // A file address counts as a source whatever its ending, unlike a drive path, which needs
        // the ending of an office document: "C:\notes.txt" below is ordinary text.
        QTest::newRow("file-address") << "file:///C:/a.txt" << true;
        // The ending is compared without regard to case, and the next row shows that forward
        // slashes do as well.
        QTest::newRow("drive-docx") << "C:\\Users\\a\\Script.DOCX" << true;
        QTest::newRow("drive-wps-slash") << "d:/x/y.wps" << true;
        QTest::newRow("drive-text-file") << "C:\\notes.txt" << false;
        QTest::newRow("nbsp-only") << QString(QChar(0xA0)) << false;
        // The path has to begin the text; a sentence that mentions one is content.
        QTest::newRow("sentence") << "Open C:\\a.docx" << false;
    }
    void sourcePaths() {
        QFETCH(QString, text);
        QFETCH(bool, isSource);
        QCOMPARE(isClipboardSourcePath(text), isSource);
    }

    void normalizesColours_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("normalized");
        QTest::newRow("six") << QVariant("#ff0000") << QVariant("#FF0000");
        // Eight digits carry the alpha in front: "80" is dropped and "ff0000" remains.
        QTest::newRow("eight") << QVariant("#80ff0000") << QVariant("#FF0000");
        // The blanks around the value go, and each of the three digits is doubled: F00 becomes
        // FF0000.
        QTest::newRow("three") << QVariant(" #F00 ") << QVariant("#FF0000");
        // A colour name is put in lower case but not turned into digits here.
        QTest::newRow("word") << QVariant("Red") << QVariant("red");
        // Four digits match none of the known lengths, so they are just put in capitals, neither
        // expanded nor cut.
        QTest::newRow("odd-hash") << QVariant("#abcd") << QVariant("#ABCD");
        QTest::newRow("blank") << QVariant("  ") << QVariant();
        // A number is refused even if it could be read as a colour; only text is taken.
        QTest::newRow("not-text") << QVariant(0xFF0000) << QVariant();
    }
    void normalizesColours() {
        QFETCH(QVariant, value);
        QFETCH(QVariant, normalized);
        const std::optional<QString> result = _normalizePasteColor(value);
        // A result without a value is turned into an invalid QVariant, the same as the empty
        // expectation in the rows "blank" and "not-text".
        QCOMPARE(result ? QVariant(*result) : QVariant(), normalized);
    }

    void sanitizesInlineAttributes_data() {
        QTest::addColumn<QVariantMap>("attributes");
        QTest::addColumn<QVariantMap>("kept");
        // A black text colour is dropped instead of kept as a tag. The two rows after it show that
        // the word windowtext and a very dark grey are treated in the same way.
        QTest::newRow("black-text") << QVariantMap{{"color", "#000000"}} << QVariantMap{};
        QTest::newRow("windowtext") << QVariantMap{{"color", "WindowText"}} << QVariantMap{};
        QTest::newRow("near-black") << QVariantMap{{"color", "#0D0D0D"}} << QVariantMap{};
        // A colour that stays is stored in its normalized six-digit form.
        QTest::newRow("short-red")
            << QVariantMap{{"color", "#F00"}} << QVariantMap{{"color", "#FF0000"}};
        // A white highlight would show nothing on a white page and is dropped, in its short form
        // too; transparent goes the same way.
        QTest::newRow("white-highlight") << QVariantMap{{"background", "#FFF"}} << QVariantMap{};
        QTest::newRow("transparent") << QVariantMap{{"background", "transparent"}} << QVariantMap{};
        // Bold, italic, underline and the highlight pass; the size and the font do not.
        QTest::newRow("styles-kept-others-dropped")
            << QVariantMap{{"bold", true}, {"italic", true},   {"underline", true},
                           {"size", "30"}, {"font", "SimSun"}, {"background", "#FFFF00"}}
            << QVariantMap{{"bold", true},
                           {"italic", true},
                           {"underline", true},
                           {"background", "#FFFF00"}};
    }
    void sanitizesInlineAttributes() {
        QFETCH(QVariantMap, attributes);
        QFETCH(QVariantMap, kept);
        QCOMPARE(_sanitizeInline(attributes), kept);
    }

    void sanitizesLines_data() {
        QTest::addColumn<QList<EditorOperation>>("operations");
        QTest::addColumn<QString>("manuscript");
        // Line formats sit on the newline operation that ends the line, so the rows below pass
        // these maps together with "\n" and not with the words.
        const QVariantMap heading{{"header", 1}};
        const QVariantMap list{{"list", "bullet"}};
        const QVariantMap bold{{"bold", true}};
        // Four newlines after "a" mean three empty lines; they shrink to one between two
        // paragraphs.
        QTest::newRow("three-empty-between") << QList{op("a\n\n\n\nb\n")} << "a\n\nb\n";
        QTest::newRow("two-leading-empty") << QList{op("\n\na\n")} << "\n\na\n";
        // Before the first content up to two empty lines stay, so the four here become two, while
        // the two of the row above are left as they are.
        QTest::newRow("many-leading-empty") << QList{op("\n\n\n\na\n")} << "\n\na\n";
        // The header goes from the line end and its words become bold instead. The bold stops with
        // that line, so "b" stays plain.
        QTest::newRow("heading-becomes-bold")
            << QList{op("T"), op("\n", heading), op("b\n")} << "<b>T</b>\nb\n";
        QTest::newRow("list-becomes-paragraph") << QList{op("item"), op("\n", list)} << "item\n";
        // The blank is an operation of its own between two styled words; dropping it as empty
        // would join them into "onetwo".
        QTest::newRow("blank-between-words-keeps-its-space")
            << QList{op("one", bold), op(" "), op("two", bold), op("\n")}
            << "<b>one</b> <b>two</b>\n";
        // An operation of nothing but blanks goes at either end of a line, even if it is bold or a
        // no-break space.
        QTest::newRow("blank-at-line-ends-goes")
            << QList{op(" ", bold), op("x"), op(QString(QChar(0xA0))), op("\n")} << "x\n";
        // Tabs and spaces go at the ends of a paragraph, also when the blank is an operation of
        // its own before a styled word. The two spaces inside "a  b" stay.
        QTest::newRow("spaces-at-paragraph-ends-go")
            << QList{op("\t a  b \n"), op(" "), op("c", bold), op(" \n")} << "a  b\n<b>c</b>\n";
        // No-break spaces that share an operation with words are an indent and stay; just the
        // ordinary space after the "x" is removed.
        QTest::newRow("no-break-spaces-at-paragraph-ends-stay")
            << QList{op(QStringLiteral("\u00A0\u00A0indent\u00A0")), op("\n"),
                     op(QStringLiteral("\u00A0x"), bold), op(" \n")}
            << QStringLiteral("\u00A0\u00A0indent\u00A0\n<b>\u00A0x</b>\n");
        // The source line goes together with its line end, so no empty line is left above "body".
        QTest::newRow("first-line-source-url")
            << QList{op("SourceURL:file:///C:/a/b.docx\nbody\n")} << "body\n";
        // Once content has come, a path is taken for something the user wrote and stays.
        QTest::newRow("source-line-after-content-stays")
            << QList{op("body\nC:\\a\\b.docx\n")} << "body\nC:\\a\\b.docx\n";
        QTest::newRow("text-file-path-stays") << QList{op("C:\\a.txt\n")} << "C:\\a.txt\n";
        // Even an empty list of operations gives a single line end, not nothing.
        QTest::newRow("nothing") << QList<EditorOperation>{} << "\n";
        QTest::newRow("embeds-ignored")
            << QList{EditorOperation{QString(), QVariant("image"), {}}, op("a\n")} << "a\n";
    }
    void sanitizesLines() {
        QFETCH(QList<EditorOperation>, operations);
        QFETCH(QString, manuscript);
        RichTextController controller;
        controller.replaceRange(0, 0, sanitizeOfficePasteDelta(operations), 0);
        // The document's own last line adds one more line end to what was pasted.
        QCOMPARE(controller.manuscript() + u'\n', manuscript + u'\n');
    }

    void officeHtmlThroughTheConverter_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("manuscript");
        // The first two letters lose their colour, windowtext as well as near black, and join into
        // one plain run; the red is kept in its long form.
        QTest::newRow("windowtext-and-transparent")
            << "<p><span style=\"color:windowtext;background:transparent\">a</span>"
               "<span style=\"color:#0D0D0D\">b</span><span style=\"color:#F00\">c</span></p>"
            << "ab<fc color=\"#FF0000\">c</fc>\n";
        // The office property is rewritten first, then the reader turns the colour name into
        // digits, so the tag holds #FFFF00 and not "yellow".
        QTest::newRow("word-highlight") << "<p><span style='mso-highlight:yellow'>hi</span></p>"
                                        << "<mark color=\"#FFFF00\">hi</mark>\n";
        QTest::newRow("semibold") << "<p><span style=\"font-weight:600\">x</span>"
                                     "<span style=\"font-weight:normal\">y</span></p>"
                                  << "<b>x</b>y\n";
        // Items of both kinds of list become ordinary lines without a mark or a number.
        QTest::newRow("headings-and-lists")
            << "<h1>Title</h1><ul><li>one</li><li>two</li></ul><ol><li>three</li></ol>"
            << "<b>Title</b>\none\ntwo\nthree\n";
        // The space after the no-break spaces stays, because at that point the line has already
        // begun: to the reader a no-break space is text.
        QTest::newRow("no-break-space-indent")
            << "<p>&nbsp;&nbsp;indent</p><p class=MsoNormal><span>&nbsp;&nbsp; </span>two "
               "&nbsp;</p>"
            << QStringLiteral("\u00A0\u00A0indent\n\u00A0\u00A0 two \u00A0\n");
        // The paragraphs with a br, with a no-break space and with nothing all count as empty. The
        // three in a row become one empty line.
        QTest::newRow("empty-paragraphs") << "<p>a</p><p><br></p><p>&nbsp;</p><p></p><p>b</p>"
                                          << "a\n\nb\n";
        // The manuscript knows no break within a line, so a br ends the line just as a paragraph
        // does.
        QTest::newRow("br-is-a-line-end") << "<p>a<br>b</p>"
                                          << "a\nb\n";
        // A line break in the HTML source is mere white space and becomes one space.
        QTest::newRow("source-wrapped-paragraph") << "<p>one long\nparagraph</p>"
                                                  << "one long paragraph\n";
        QTest::newRow("italic-underline") << "<p><i>i</i><u>u</u></p>"
                                          << "<i>i</i><u>u</u>\n";
        // The second p ends the first and with it the open b and i, so "next" is plain. Each run
        // gets a full set of tags of its own, which is why the bold is closed and opened again
        // before the italic.
        QTest::newRow("broken-tags") << "<p><b>open <i>never closed<p>next</span></div>"
                                     << "<b>open </b><b><i>never closed</i></b>\nnext\n";
        // The image within the paragraph leaves no gap between the letters, and the one after it
        // adds no line.
        QTest::newRow("image-from-dev-zero")
            << "<p>a<img src=\"file:///dev/zero\">b</p><img src=\"file:///dev/zero\">"
            << "ab\n";
    }
    void officeHtmlThroughTheConverter() {
        QFETCH(QString, html);
        QFETCH(QString, manuscript);
        QCOMPARE(pastedManuscript(html) + u'\n', manuscript + u'\n');
    }

    // A paste reads the fragment once, taking the office spellings in style values as the
    // rewrites would leave them: the same operations as rewriting first.
    void pasteReadsAsRewritingFirst_data() {
        QTest::addColumn<QString>("html");
        // Also holds an image background and a normal weight, which the rewriting leaves alone;
        // the single reading has to leave them alone in the same way.
        QTest::newRow("office-styles")
            << "<p><span style=\"font-weight: 600\">a</span><span style='mso-highlight:yellow'>"
               "b</span><span style=\"background: #ff0; color: red\">c</span>"
               "<span style=\"background:url(x.png)\">d</span><b style=\"font-weight:normal\">"
               "e</b><span style=\"FONT-WEIGHT:bolder\">f</span></p>";
        QTest::newRow("style-element")
            << "<html><head><title>t</title><style>p.x { background: #ffff00; font-weight: 700 }"
               " .r { mso-highlight: red }</style></head><body><p class=x>a <span class=r>b"
               "</span></p></body></html>";
        // The header lines and the markers must be cut off in the single reading too, not just the
        // styles understood.
        QTest::newRow("clipboard-with-markers")
            << "Version:0.9\r\nSourceURL:file:///C:/a.docx\r\n<html><body><!--StartFragment-->"
               "<p style='background:transparent'>x</p>\r\n<p><i>y</i></p><!--EndFragment-->"
               "</body></html>";
        QTest::newRow("visible-text-like-styles")
            << "<p>Background: red; font-weight: 700; mso-highlight: red;</p>";
    }
    void pasteReadsAsRewritingFirst() {
        QFETCH(QString, html);
        const QList<EditorOperation> once = _officeHtmlToDelta(html);
        // Guards the comparison below: two empty results would be equal as well and prove nothing.
        QVERIFY(once.size() > 1);
        QVERIFY(once == _htmlToDelta(preprocessOfficeHtml(html)));
    }

    void clipboardPaste_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("manuscript");
        QTest::addColumn<int>("caret");
        // The caret ends up after the pasted text, counted in characters without tags: 1 for the
        // "a" plus 4 for "B", newline, "c" and newline gives 5.
        QTest::newRow("office-html")
            << "<html><body><!--StartFragment--><p><b>B</b></p><p>c</p><!--EndFragment-->" << true
            << "a<b>B</b>\nc\nz" << 5;
        // Blank HTML is refused with false and the document is left alone, so the caller can still
        // paste the plain text.
        QTest::newRow("blank-html") << " \n " << false << "az" << 1;
        QTest::newRow("no-html") << QString() << false << "az" << 1;
        // True although nothing is inserted: the HTML was recognised and simply held nothing to
        // keep.
        QTest::newRow("image-only") << "<img src=\"file:///dev/zero\">" << true << "az" << 1;
    }
    void clipboardPaste() {
        QFETCH(QString, html);
        QFETCH(bool, handled);
        QFETCH(QString, manuscript);
        QFETCH(int, caret);
        // The plain text is offered beside the HTML, so that falling back to it would show up as
        // "plain" in the manuscript.
        setClipboardHtml(html, QStringLiteral("plain"));
        RichTextController controller;
        controller.loadManuscript(QStringLiteral("az"));
        controller.setSelection(1, 1);
        QCOMPARE(pasteOfficeHtmlIfAvailable(controller), handled);
        QCOMPARE(controller.manuscript(), manuscript);
        QCOMPARE(controller.selectionStart(), caret);
    }

    // A long paste is read and inserted piece by piece: what lands is what the whole HTML
    // gives at once, in one undo step, with the caret after it.
    void longPasteArrivesWhole_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("holdsText");
        // Starts with an empty line and a source address. Whether content has come yet decides
        // what happens to both, so this has to be known across the pieces of a long paste.
        QString mixed = QStringLiteral("<p><br></p><p>SourceURL:file:///C:/a.docx</p>");
        // Each round brings a heading, styled runs, a br, three empty paragraphs that shrink to
        // one empty line, and a list item, so a piece may end in the middle of any of these.
        for (int i = 0; i < 1500; ++i)
            mixed += QStringLiteral("<h2>Head %1</h2><p><b>bold</b> <font color=\"#ff0000\">red"
                                    "</font><br>next <span style=\"background: #ff0\">mark</span>"
                                    "</p><p></p><p></p><p></p><ul><li>item</li></ul>")
                         .arg(i);
        QTest::newRow("mixed") << mixed << true;
        // 5,000 empty lines before any content shrink to two once "late" follows. Without any
        // content, as in the last row, nothing is inserted at all.
        const QString blanks = QStringLiteral("<p><br></p>").repeated(5000);
        QTest::newRow("text-after-many-blank-lines")
            << blanks + QStringLiteral("<p><i>late</i></p>") << true;
        QTest::newRow("blank-lines-only") << blanks << false;
    }
    void longPasteArrivesWhole() {
        QFETCH(QString, html);
        QFETCH(bool, holdsText);
        setClipboardHtml(html);
        RichTextController controller;
        controller.loadManuscript(QStringLiteral("az"));
        controller.setSelection(1, 1);
        QVERIFY(pasteOfficeHtmlIfAvailable(controller));
        // The same HTML cleaned in one go in a second, empty controller gives the expected text.
        const QString whole = pastedManuscript(html);
        QCOMPARE(controller.manuscript(), holdsText ? u'a' + whole + u'z' : QStringLiteral("az"));
        // characterCount also counts the separator that ends the document, so the 3 stands for
        // "a", "z" and that separator. With "B\nc\n" pasted the count would be 7, which leaves 4.
        const int pasted = holdsText ? controller.document()->characterCount() - 3 : 0;
        QCOMPARE(controller.selectionStart(), 1 + pasted);
        // A single undo must take back the whole paste, however many pieces it came in. It must
        // not reach further back either: with blank lines alone nothing was pasted, and the loaded
        // "az" still has to stand.
        controller.undo();
        QCOMPARE(controller.manuscript(), QStringLiteral("az"));
    }

    void pasteReplacesTheSelection() {
        setClipboardHtml(QStringLiteral("<p><u>new</u></p>"));
        RichTextController controller;
        controller.loadManuscript(QStringLiteral("keep old keep"));
        // Positions 5 to 8 cover "old". The paste brings "new" and a line end, 4 characters, so
        // the caret comes to 5 + 4 = 9.
        controller.setSelection(5, 8);
        QVERIFY(pasteOfficeHtmlIfAvailable(controller));
        QCOMPARE(controller.manuscript(), QStringLiteral("keep <u>new</u>\n keep"));
        QCOMPARE(controller.selectionStart(), 9);
    }

    // Wired into a controller: the clipboard hook pastes office HTML; HTML dropped from
    // outside is cleaned as well; a copy from an editor of the program is pasted as it is.
    void installedHooks() {
        RichTextController controller;
        installOfficePasteHooks(controller);
        // Stands in for the whole editor: it turns the key press into a paste on the controller.
        // It is never shown, as the key event is sent straight to it.
        RichTextArea area(&controller);
        setClipboardHtml(QStringLiteral("<h2>T</h2>"));
        QTest::keyClick(&area, Qt::Key_V, Qt::ControlModifier);
        // The heading arrives as bold text, which shows that the cleaning ran; a manuscript could
        // hold the h2 itself.
        QCOMPARE(controller.manuscript(), QStringLiteral("<b>T</b>\n"));

        controller.loadManuscript(QString());
        QMimeData dropped;
        dropped.setHtml(QStringLiteral("<h2>T</h2>"));
        // Handed over directly, without the clipboard, so this reaches the cleaning of dropped
        // HTML and not the clipboard hook.
        controller.paste(&dropped, false);
        QCOMPARE(controller.manuscript(), QStringLiteral("<b>T</b>\n"));

        controller.loadManuscript(QString());
        QMimeData internal;
        internal.setHtml(QStringLiteral("<p><span style=\"color:#000000\">k</span></p>"));
        // This format marks the data as a copy from the program itself. With it the black colour
        // survives and no line end is added, although the same HTML from outside would lose the
        // one and gain the other.
        internal.setData(RichTextController::internalCopyFormat(), "1");
        controller.paste(&internal, false);
        QCOMPARE(controller.manuscript(), QStringLiteral("<fc color=\"#000000\">k</fc>"));
    }

    // A copy made in an editor of the program, with Ctrl+C and Ctrl+V on the system clipboard,
    // pastes as it was: its formatting stays, and a piece of a line adds no line.
    void internalCopyPastesAsItWas_data() {
        QTest::addColumn<QString>("manuscript");
        QTest::addColumn<int>("copyFrom");
        QTest::addColumn<int>("copyTo");
        QTest::addColumn<int>("pasteAt");
        QTest::addColumn<QString>("pasted");
        // "world" lies at 6 to 11 and goes in at 5, right after "hello". The caret then stands at
        // 5 + 11 - 6 = 10.
        QTest::newRow("piece-of-a-line-into-the-line")
            << "hello world" << 6 << 11 << 5 << "helloworld world";
        QTest::newRow("piece-of-a-line-at-its-end") << "abc def" << 0 << 3 << 7 << "abc defabc";
        // Positions do not count the tags: "black" lies at 1 to 6, although its tag stands before
        // it in the manuscript.
        QTest::newRow("black-text-keeps-its-colour")
            << "a<fc color=\"#000000\">black</fc>" << 1 << 6 << 0
            << "<fc color=\"#000000\">black</fc>a<fc color=\"#000000\">black</fc>";
        // Copies "Title", the line end and "x", 7 characters, to the empty last line at 8. The
        // heading level has to travel with its line, and no line end may follow the "x".
        QTest::newRow("heading-and-lines")
            << "<h2>Title</h2>\n<i>x</i>\n"
            << 0 << 7 << 8 << "<h2>Title</h2>\n<i>x</i>\n<h2>Title</h2>\n<i>x</i>";
    }
    void internalCopyPastesAsItWas() {
        QFETCH(QString, manuscript);
        QFETCH(int, copyFrom);
        QFETCH(int, copyTo);
        QFETCH(int, pasteAt);
        QFETCH(QString, pasted);
        RichTextController controller;
        installOfficePasteHooks(controller);
        RichTextArea area(&controller);
        controller.loadManuscript(manuscript);
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Clears what the previous row copied, so that the wait below can only be met by the new
        // copy.
        clipboard->clear();
        controller.setSelection(copyFrom, copyTo);
        QTest::keyClick(&area, Qt::Key_C, Qt::ControlModifier);
        // The copy may reach the system clipboard with some delay, so the paste waits until the
        // program's own format can be read back from it.
        QTRY_VERIFY_WITH_TIMEOUT(
            clipboard->mimeData() &&
                clipboard->mimeData()->hasFormat(RichTextController::internalCopyFormat()),
            5000);
        controller.setSelection(pasteAt, pasteAt);
        QTest::keyClick(&area, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(controller.manuscript(), pasted);
        QCOMPARE(controller.selectionStart(), pasteAt + copyTo - copyFrom);
    }
};

QTEST_MAIN(TestOfficePaste)
#include "tst_office_paste.moc"
