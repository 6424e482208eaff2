// The HTML reader behind every rich paste and drop: lines, white space, character
// references, the styles it keeps and the broken or hostile HTML it must survive.
#include "features/phrases_page/editor/editor_html_reader.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

// Operations in a compact form: "«b i u c=#RRGGBB bg=#RRGGBB:text»" for a styled run, plain
// text otherwise, and "¶" for a line end, followed by "h<level>", "•" (bullet) or "#" (ordered).
QString describe(const QList<EditorOperation> &operations) {
    // Only the names tested below reach the string; attributes of any other name are passed over
    // and cannot make a row fail.
    QString out;
    for (const EditorOperation &operation : operations) {
        const QVariantMap &a = operation.attributes;
        // A line end is an operation whose whole text is a single newline and which carries no
        // bold. The header and list attributes sit on this operation, not on the words before it,
        // so the end of an h3 reads "¶h3" and that of a bullet item "¶•".
        if (operation.text == u"\n" && !a.contains(QStringLiteral("bold"))) {
            out += QStringLiteral("¶");
            if (a.contains(QStringLiteral("header")))
                out += u'h' + QString::number(a.value(QStringLiteral("header")).toInt());
            if (a.value(QStringLiteral("list")) == QStringLiteral("bullet"))
                out += QStringLiteral("•");
            if (a.value(QStringLiteral("list")) == QStringLiteral("ordered"))
                out += u'#';
            continue;
        }
        // The marks are gathered in this fixed order, not in the order of nesting, so an expected
        // string can be written without knowing which tag was the outer one.
        QStringList marks;
        if (a.contains(QStringLiteral("bold")))
            marks << QStringLiteral("b");
        if (a.contains(QStringLiteral("italic")))
            marks << QStringLiteral("i");
        if (a.contains(QStringLiteral("underline")))
            marks << QStringLiteral("u");
        if (a.contains(QStringLiteral("color")))
            marks << QStringLiteral("c=") + a.value(QStringLiteral("color")).toString();
        if (a.contains(QStringLiteral("background")))
            marks << QStringLiteral("bg=") + a.value(QStringLiteral("background")).toString();
        QString text = operation.text;
        // A newline left inside a longer text is a break within the line, from a br or from kept
        // white space. Shown as "|" it cannot be mistaken for the end of a paragraph: "a<br>b"
        // reads "a|b¶".
        text.replace(u'\n', u'|');
        out += marks.isEmpty()
                   ? text
                   : QStringLiteral("«") + marks.join(u' ') + u':' + text + QStringLiteral("»");
    }
    return out;
}

} // namespace

// Each row of reads_data pairs a piece of HTML with the described operations. To cover a new case,
// add a row; reads itself stays as it is.
class TestHtmlReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reads_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("read");
        // Lines
        QTest::newRow("paragraphs") << "<p>a</p>\n<p>b</p>"
                                    << "a¶b¶";
        // A paragraph without content still counts as one line, and one that holds just a br
        // counts as one as well, not two.
        QTest::newRow("empty-paragraph-is-a-line") << "<p>a</p><p></p><p><br></p><p>b</p>"
                                                   << "a¶¶¶b¶";
        // A br right before the end of its block, or at the end of the input, adds nothing beyond
        // the line end that comes there anyway.
        QTest::newRow("br-inside-and-at-the-end") << "<p>a<br>b<br/></p>x<br>"
                                                  << "a|b¶x¶";
        // Loose text before or after a block forms a line of its own: the start of the div ends
        // "a", and the start of the p ends "c".
        QTest::newRow("text-around-blocks") << "a<div>b</div>c<p>d</p>"
                                            << "a¶b¶c¶d¶";
        // Three blocks close here after the same text, yet just the first close may write a line
        // end; the others find the line already ended.
        QTest::newRow("nested-blocks-are-one-line") << "<div><div><p>x</p></div></div>"
                                                    << "x¶";
        // A new p ends the open one, and a new li ends the open li. A paragraph inside an item
        // takes the list mark of that item, so "d" ends as a bullet line.
        QTest::newRow("unclosed-paragraphs-and-items")
            << "<p>a<p>b<ul><li>c<li><p>d</ul><ol><li>e</ol>"
            << "a¶b¶c¶•d¶•e¶#";
        // A heading gives two things, bold on its words and a header level on its line end. A
        // normal weight in the style removes the first and leaves the second.
        QTest::newRow("headings") << "<h1>T</h1><h3 style=\"font-weight:normal\">s</h3>"
                                  << "«b:T»¶h1s¶h3";
        // Each cell becomes a line, and a th is bold. The row and the last cell are never closed;
        // the end of the table must close them so that "e" starts afresh.
        QTest::newRow("table-cells") << "<table><tr><td>a</td><td><p>b</p></td></tr>"
                                        "<tr><th>c</th><td>d</table>e"
                                     << "a¶b¶«b:c»¶d¶e¶";
        // White space
        QTest::newRow("collapses") << "<p>\n  one\n  two  <b> three</b> </p>"
                                   << "one two «b:three»¶";
        // The space lies outside both elements, so it comes as a plain operation between the two
        // styled ones and must not be lost there.
        QTest::newRow("space-between-styled-words") << "<b>a</b> <i>b</i>"
                                                    << "«b:a» «i:b»¶";
        // The ordinary space before the paragraph's end is trimmed, while the no-break spaces
        // around "a" count as text and stay.
        QTest::newRow("no-break-space-stays")
            << "<p>&nbsp;a&nbsp; </p>" << QStringLiteral("\u00A0a\u00A0¶");
        // The line break straight after the pre tag is dropped; later ones stay, so the empty line
        // shows as "||".
        QTest::newRow("pre") << "<pre>\n  a  b\n\nc</pre>"
                             << "  a  b||c¶";
        // The rule names p and li, so the paragraph keeps its two spaces, while those in the div
        // collapse to one.
        QTest::newRow("pre-wrap-from-style-sheet")
            << "<style>p, li { white-space: pre-wrap; }</style><p>a  b</p><div>c  d</div>"
            << "a  b¶c d¶";
        // With pre-line, runs of spaces collapse but the line break of the source is kept.
        QTest::newRow("pre-line") << "<p style=\"white-space:pre-line\">a   b\nc</p>"
                                  << "a b|c¶";
        // Character references
        QTest::newRow("references")
            << "<p>&lt;b&gt; &amp;amp; &#20013;&#x6587; &quot;&hellip;&quot; &copy &bogus; a&b"
               " &#0; &#xD800;</p>"
            << QStringLiteral("<b> &amp; 中文 \"…\" © &bogus; a&b \uFFFD \uFFFD¶");
        // Styles
        QTest::newRow("tags") << "<b>b</b><strong>s</strong><i>i</i><em>e</em><u>u</u>"
                                 "<ins>n</ins><b><i><u>x</u></i></b>"
                              << "«b:bs»«i:ie»«u:un»«b i u:x»¶";
        // A weight of 700 is bold and 500 is not. The u loses its line through text-decoration,
        // and the font shorthand, which names no weight, sets the b back to normal. "c" and "d"
        // then carry the same empty attributes and join into one run.
        QTest::newRow("style-attributes")
            << "<span style=\"font-weight:700;font-style:italic;text-decoration:underline\">a"
               "</span><span style='font-weight: 500 ; color : Red'>b</span>"
               "<u style=\"text-decoration:none\">c</u><b style=\"font:12pt Arial\">d</b>"
            << "«b i u:a»«c=#FF0000:b»cd¶";
        // A font colour may lack its hash sign. Of eight hex digits the first two are the alpha
        // and are dropped, so #ff00ff00 gives #00FF00. The word windowtext sets no colour, so "e"
        // keeps the red of the span around it.
        QTest::newRow("colours")
            << "<font color=\"#ff0000\">a</font><font color=\"00ff00\">b</font>"
               "<span style=\"color:rgb(0, 0, 255)\">c</span>"
               "<span style=\"color:#ff00ff00\">d</span>"
               "<span style=\"color:#f00\"><span style=\"color:windowtext\">e</span></span>"
            << "«c=#FF0000:a»«c=#00FF00:b»«c=#0000FF:c»«c=#00FF00:d»«c=#FF0000:e»¶";
        // Numbers beyond any range are clamped, and what is no number is no colour.
        QTest::newRow("colour-channels-out-of-range")
            << "<span style=\"color:rgb(1e300, -1e300, 50%)\">a</span>"
               "<span style=\"color:rgba(0, 0, 255, 1e300%)\">b</span>"
               "<span style=\"color:#f00\"><span style=\"color:rgb(nan, 0, 0)\">c</span>"
               "<span style=\"color:rgba(0, 0, 0, nan)\">d</span></span>"
            << "«c=#FF0080:a»«c=#0000FF:b»«c=#FF0000:cd»¶";
        // A background on a block is not taken over, one on inline text is. The nested b inherits
        // the yellow, transparent ends it for "c", and from a shorthand with an image just the
        // colour is read, without opening the address.
        QTest::newRow("backgrounds")
            << "<p style=\"background:#ff0\">block</p>"
               "<p><span style=\"background-color:yellow\">a<b>b</b>"
               "<span style=\"background:transparent\">c</span></span>"
               "<span style=\"mso-highlight:cyan\">d</span>"
               "<span style=\"background:url(file:///dev/zero) #f00\">e</span></p>"
            << "block¶«bg=#FFFF00:a»«b bg=#FFFF00:b»c«bg=#00FFFF:d»«bg=#FF0000:e»¶";
        // The comment marks around the sheet and the at-rules with their blocks are skipped, so
        // the red for print never reaches "a". The class rule beats the one for p, p.g matches one
        // of the two classes of "c", and the style attribute of "d" beats them all.
        QTest::newRow("style-sheet")
            << "<style><!-- /* Word */ @font-face { font-family: x; } "
               "@media print { p { color: red } } p { color: #0000ff } .r { color: #ff0000 } "
               "p.g { color: #00ff00 } div p { font-weight: bold } --></style>"
               "<p>a</p><p class=\"r\">b</p><p class='x g'>c</p><p class=r style=\"color:#000\">"
               "d</p><span class=r>e</span>"
            << "«c=#0000FF:a»¶«c=#FF0000:b»¶«c=#00FF00:c»¶«c=#000000:d»¶«c=#FF0000:e»¶";
        // Each value comes from the most specific rule that sets it, the later of equals;
        // sheets in later style elements count as later rules.
        QTest::newRow("style-sheet-ranks")
            << "<style>.a { color: #ff0000 } .b { color: #0000ff; font-weight: bold } "
               ".a { font-style: italic } p.a { text-decoration: underline }</style>"
               "<p class=\"b a\">x</p><style>.a { color: #00ff00 } p { font-weight: normal; "
               "text-decoration: none } * { font-style: normal }</style>"
               "<p class=\"a b\">y</p><div class=\"a\">z</div><p class=\"A\">w</p>"
            << "«b i u c=#0000FF:x»¶«b i u c=#00FF00:y»¶«i c=#00FF00:z»¶w¶";
        // The semicolons of the entities and the one between the quotes belong to the font name.
        // The colour declared after them must still be found.
        QTest::newRow("quoted-entity-in-style")
            << "<span style=\"font-family:&quot;A;B&quot;;color:#f00\">a</span>"
            << "«c=#FF0000:a»¶";
        // The end of b takes effect although a paragraph opened inside it is still open: "y" stays
        // in the same line but is no longer bold.
        QTest::newRow("end-tag-across-a-block") << "<b><p>x</b>y</p>"
                                                << "«b:x»y¶";
        // Closing the b also ends the i opened within it, so "c" is plain although no end tag for
        // the i ever comes.
        QTest::newRow("end-tag-ends-what-it-holds") << "<p><b>a<i>b</b>c</p>"
                                                    << "«b:a»«b i:b»c¶";
        // What shows nothing
        QTest::newRow("head-scripts-comments")
            << "<html><head><title>T</title><meta charset=utf-8><script>var a = '<p>x</p>';"
               "</script><xml><w:View>Normal</w:View></xml></head><body>"
               "<!-- <p>hidden</p> --><![if !supportLists]>·<![endif]>a<?php x ?>"
               "<textarea>t</textarea><svg><text>s</text></svg></body></html>"
            << "·a¶";
        // A read of /dev/zero never comes to an end, so following any of these addresses would
        // hang the test instead of giving "ab". The text inside the iframe is left out too.
        QTest::newRow("resources") << "<p>a<img src=\"file:///dev/zero\">b<object "
                                      "data=\"file:///dev/zero\"></object><iframe "
                                      "src=\"file:///dev/zero\">x</iframe></p>"
                                      "<link rel=stylesheet href=\"file:///dev/zero\">"
                                      "<style>@import url(file:///dev/zero);</style>"
                                   << "ab¶";
        // An image alone yields no operation at all, not even a line end.
        QTest::newRow("image-only") << "<img src=\"file:///dev/zero\">"
                                    << "";
        // Broken HTML
        QTest::newRow("lone-angle-brackets") << "<p>a < b, x<3, </ p> c>d</p>"
                                             << "a < b, x<3, </ p> c>d¶";
        // The ">" between quotes does not end the tag; otherwise the style would be lost and part
        // of the tag would show as text.
        QTest::newRow("quoted-greater-than") << "<span title=\"a>b\" style='color:#f00'>x</span>"
                                             << "«c=#FF0000:x»¶";
        // The unfinished tag is dropped, and the open paragraph still gets its line end.
        QTest::newRow("cut-off-tag") << "<p>a<b"
                                     << "a¶";
        // A comment without an end takes the rest of the input with it.
        QTest::newRow("cut-off-comment") << "<p>a</p><!-- b"
                                         << "a¶";
        // End tags that match nothing open are ignored and make no empty line before "a".
        QTest::newRow("stray-end-tags") << "</p></b></td>a</li>"
                                        << "a¶";
        // Tags the reader does not know act as inline elements without a style: their text passes
        // through on the same line.
        QTest::newRow("unknown-and-namespaced-tags")
            << "<p><o:p>&nbsp;</o:p><w:x>a</w:x></p>" << QStringLiteral("\u00A0a¶");
        // The slash closes the paragraph at once, which leaves an empty line, and "a" follows
        // outside it.
        QTest::newRow("self-closing-paragraph") << "<p/>a"
                                                << "¶a¶";
    }
    void reads() {
        QFETCH(QString, html);
        QFETCH(QString, read);
        // Comparing the described form lets a failing row print both strings in readable shape.
        QCOMPARE(describe(htmlToEditorOperations(html)), read);
    }

    // Nesting beyond what is followed, and many unclosed elements, stay quick and lose no text.
    void deepNestingStaysQuick() {
        QString html;
        // This leaves 100,000 elements open ahead of the first letter.
        for (int i = 0; i < 50000; ++i)
            html += QStringLiteral("<span><b>");
        html += QStringLiteral("x");
        // No i is open, so its end tag matches nothing. If each one were searched for through all
        // the open elements, the rounds would add up to billions of steps. The divs are never
        // closed either, so the nesting goes on growing.
        for (int i = 0; i < 50000; ++i)
            html += QStringLiteral("</i></b><div>y");
        QElapsedTimer timer;
        // Started after the HTML is built, so the limit covers the reading alone.
        timer.start();
        const QList<EditorOperation> operations = htmlToEditorOperations(html);
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QString text;
        for (const EditorOperation &operation : operations)
            text += operation.text;
        // The letter y occurs in none of the tags used, so the count is exactly that of the text
        // pieces: one for each round of the second loop.
        QCOMPARE(text.count(u'y'), 50000);
        // The x must come first of all, so the unclosed inline elements may not put a line end
        // before it.
        QVERIFY(text.startsWith(u'x'));
    }
};

// The test class is declared in a .cpp file, so the moc output is included after it; without that
// include the meta-object code would be missing at link time.
QTEST_MAIN(TestHtmlReader)
#include "tst_html_reader.moc"
