/*
 * Checks how marked-up manuscript text is decoded, by two routes: into chunks with style runs for
 * the board, and into an editor document of text pieces with attributes. In the board form the
 * chunks and the lists of runs are parallel, and verifyRunsCoverChunks() checks that they agree.
 * Expected documents are put together with makeDocument() and attrs(). The cases share no state
 * and can run in any order.
 */
#include "document_builder.h"
#include "features/phrases_page/manuscript/manuscript_rich_text_codec.h"

#include <QTest>

using Codec = ManuscriptRichTextCodec;

// Lets EditorDocument be a column of a test data table. The macro has to stand outside any
// namespace, so it comes before the helpers.
Q_DECLARE_METATYPE(EditorDocument)

namespace {

// Italic, underline and background keep their defaults, so comparing with such a run also demands
// that the decoder left them unset.
BoardStyleRun run(const QString &text, bool bold = false, std::optional<QColor> color = {}) {
    BoardStyleRun r;
    r.text = text;
    r.bold = bold;
    r.color = color;
    return r;
}

// The runs of every chunk joined give the chunk, and the chunks cover the plain text.
void verifyRunsCoverChunks(const BoardRichContent &content) {
    // Compared first, because the loop indexes runs by the number of the chunk. A failed check
    // returns from this helper only: the test is marked as failed, but its function runs on.
    QCOMPARE(content.runs.size(), content.chunks.size());
    for (qsizetype i = 0; i < content.chunks.size(); ++i) {
        QString joined;
        for (const BoardStyleRun &r : content.runs[i])
            joined += r.text;
        QCOMPARE(joined, content.chunks[i]);
        QVERIFY(content.chunks[i].size() <= Codec::boardChunkUnits);
        // Two neighbouring runs must differ in at least one of the five style fields, or they
        // should have been one run. Starting at 1 lets a chunk with no runs or a single one pass.
        for (qsizetype j = 1; j < content.runs[i].size(); ++j)
            QVERIFY(!(content.runs[i][j - 1].bold == content.runs[i][j].bold &&
                      content.runs[i][j - 1].italic == content.runs[i][j].italic &&
                      content.runs[i][j - 1].underline == content.runs[i][j].underline &&
                      content.runs[i][j - 1].color == content.runs[i][j].color &&
                      content.runs[i][j - 1].background == content.runs[i][j].background));
    }
}

// Sizes are in UTF-16 units, as QString counts them, so an emoji outside the basic plane counts as
// 2.
QList<int> chunkSizes(const BoardRichContent &content) {
    QList<int> sizes;
    for (const QString &chunk : content.chunks)
        sizes << int(chunk.size());
    return sizes;
}

} // namespace

class TestBoardForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void singleLine() {
        const BoardRichContent content = Codec::decodeToBoardChunks("ab");
        QCOMPARE(content.text, QStringLiteral("ab"));
        QCOMPARE(content.chunks, QStringList({"ab"}));
        QCOMPARE(content.runs, QList<QList<BoardStyleRun>>({{run("ab")}}));
    }

    void everyLineIsAChunkEndingInABlank() {
        const BoardRichContent content = Codec::decodeToBoardChunks("line1\nline2");
        QCOMPARE(content.text, QStringLiteral("line1\nline2"));
        // The break turns into a blank at the end of its chunk, while the plain text keeps it. The
        // last line has no break and gets no blank.
        QCOMPARE(content.chunks, QStringList({"line1 ", "line2"}));
        verifyRunsCoverChunks(content);
    }

    void longLinesAreCut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("sizes");
        // The blank for the break counts as part of the line: 1201 units are cut into 500, 500 and
        // 201, and "y" follows alone.
        QTest::newRow("1200-then-line")
            << QString(1200, 'x') + "\ny" << QList<int>({500, 500, 201, 1});
        // The blank is unit 501 here, so it becomes a chunk of its own.
        QTest::newRow("exactly-500-then-line")
            << QString(500, 'x') + "\ny" << QList<int>({500, 1, 1});
        // The emoji would fill units 500 and 501. The cut moves back to 499 to keep its two halves
        // together, leaving 2 + 1 units for the next chunk.
        QTest::newRow("emoji-across-the-cut") << QString(499, 'x') + "😀z" << QList<int>({499, 3});
        // 498 + 2 is exactly 500, so the emoji still fits and only "z" moves on.
        QTest::newRow("emoji-just-before-the-cut")
            << QString(498, 'x') + "😀z" << QList<int>({500, 1});
    }
    void longLinesAreCut() {
        QFETCH(QString, text);
        QFETCH(QList<int>, sizes);
        const BoardRichContent content = Codec::decodeToBoardChunks(text);
        QCOMPARE(chunkSizes(content), sizes);
        QCOMPARE(content.text, text);
        for (const QString &chunk : content.chunks) {
            // A chunk must not start with the second half of a pair or end with the first. front()
            // and back() need a chunk with text, which all rows of this table give.
            QVERIFY(!chunk.front().isLowSurrogate());
            QVERIFY(!chunk.back().isHighSurrogate());
        }
        verifyRunsCoverChunks(content);
    }

    void onlyTheLastChunkIsTrimmed() {
        BoardRichContent content = Codec::decodeToBoardChunks("  a  \n  x  ");
        // The first chunk keeps its outer blanks and gains one for the break; the last loses them
        // on both sides.
        QCOMPARE(content.chunks, QStringList({"  a   ", "x"}));
        content = Codec::decodeToBoardChunks("a\n   ");
        // A last line of blanks only is trimmed to an empty chunk without runs. A break at the
        // very end, as in "a\n" below, opens no further chunk at all.
        QCOMPARE(content.chunks, QStringList({"a ", ""}));
        QCOMPARE(content.runs.last(), QList<BoardStyleRun>());
        content = Codec::decodeToBoardChunks("a\n");
        QCOMPARE(content.chunks, QStringList({"a "}));
    }

    void neighbouringEqualStylesFormOneRun() {
        const BoardRichContent content = Codec::decodeToBoardChunks("<b>a</b><b>b</b>c");
        // The two bold tags are separate in the source, but their equal style makes them one run,
        // "ab".
        QCOMPARE(content.runs, QList<QList<BoardStyleRun>>({{run("ab", true), run("c")}}));
        // A size alone makes no difference on the board.
        const BoardRichContent sized = Codec::decodeToBoardChunks("a<size val=20>b</size>");
        QCOMPARE(sized.runs, QList<QList<BoardStyleRun>>({{run("ab")}}));
    }

    void lineBreakCarriesTheStyleOfItsInsert() {
        // The line break of a heading line belongs to a plain insert: its blank is plain.
        const BoardRichContent content = Codec::decodeToBoardChunks("<h1><b>T</b></h1>\nx");
        QCOMPARE(content.chunks, QStringList({"T ", "x"}));
        QCOMPARE(content.runs[0], QList<BoardStyleRun>({run("T", true), run(" ")}));
        const BoardRichContent plainHeading = Codec::decodeToBoardChunks("<h2>T</h2>\nx");
        // Without the bold tag, the heading's text and the blank share one run, so the heading
        // level by itself is no style on the board.
        QCOMPARE(plainHeading.runs[0], QList<BoardStyleRun>({run("T ")}));
        const BoardRichContent last = Codec::decodeToBoardChunks("a\n<h2>T</h2>");
        QCOMPARE(last.chunks, QStringList({"a ", "T"}));
    }

    void coloursBecomeOpaque() {
        const BoardRichContent content = Codec::decodeToBoardChunks(
            "<u color=\"#80FF0000\">r</u><mark color='#00ff00'>g</mark>");
        QCOMPARE(content.runs[0].size(), 2);
        const BoardStyleRun &red = content.runs[0][0];
        QVERIFY(red.underline);
        // Qt reads eight digits as alpha, red, green, blue. The alpha 0x80 is replaced by 0xFF and
        // the red stays, which gives 0xFFFF0000.
        QCOMPARE(red.color->rgba(), 0xFFFF0000u);
        QCOMPARE(content.runs[0][1].background->rgba(), 0xFF00FF00u);
    }

    void extractFormReachesTheBoard() {
        const BoardRichContent content =
            Codec::decodeToBoardChunks("<span style='color:#f00;font-weight:700'>x</span>y");
        // The short colour #f00 stands for #FF0000, and the weight 700 counts as bold.
        QCOMPARE(content.runs,
                 QList<QList<BoardStyleRun>>({{run("x", true, QColor(0xFFFF0000)), run("y")}}));
    }

    void detectsRichTags_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rich");
        QTest::newRow("upper-case-bold") << "<B>x</B>" << true;
        QTest::newRow("opening-h2") << "<h2>x" << true;
        // The start of a known tag is enough, even without its ">". In "a < b" further down, the
        // blank after "<" rules a tag out.
        QTest::newRow("less-than-b-at-end") << "a<b" << true;
        QTest::newRow("closing-mark") << "x</mark>" << true;
        QTest::newRow("size-with-attribute") << "<size val=3>" << true;
        // This row and the next four hold tags that do not count as rich, although
        // decodeToDocument() does read br, p and strong.
        QTest::newRow("br") << "a<br>b" << false;
        QTest::newRow("ul") << "<ul>x</ul>" << false;
        QTest::newRow("p") << "<p>x</p>" << false;
        QTest::newRow("strong") << "<strong>x</strong>" << false;
        QTest::newRow("h4") << "<h4>x</h4>" << false;
        QTest::newRow("plain") << "a < b" << false;
    }
    void detectsRichTags() {
        QFETCH(QString, text);
        QFETCH(bool, rich);
        QCOMPARE(Codec::hasRichTags(text), rich);
    }

    void readsTheExtractForm_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<EditorDocument>("document");
        // A break after styled text is a plain piece of its own. After plain text it is joined to
        // that piece, as in "y\n".
        const QString nl = QStringLiteral("\n");
        const QVariantMap bold = attrs({{"bold", yes}});
        QTest::newRow("two-paragraphs")
            << "<p>One</p><p>Two</p>" << makeDocument({{"One\nTwo\n", plain}});
        // The closing p and the closing div each ask for a break, which gives two.
        QTest::newRow("div-around-p") << "<div><p>x</p></div>" << makeDocument({{"x\n\n", plain}});
        // All four spellings are read as a break, but a row of breaks shrinks to two, that is, one
        // empty line.
        QTest::newRow("four-br") << "a<br><br/><BR><br >b" << makeDocument({{"a\n\nb\n", plain}});
        QTest::newRow("span-style")
            << "<span style='color:#f00;font-weight:700'>x</span>y"
            << makeDocument({{"x", attrs({{"bold", yes}, {"color", "#FF0000"}})}, {"y\n", plain}});
        QTest::newRow("blank-between-tags-dropped")
            << "<b>x</b> <b>y</b><br>" << makeDocument({{"xy", bold}, {nl, plain}});
        QTest::newRow("strong-and-u")
            << "<p><strong>s</strong><u>u</u></p>"
            << makeDocument({{"s", bold}, {"u", attrs({{"underline", yes}})}, {nl, plain}});
        QTest::newRow("background-is-not-text-colour")
            << "<span style=\"background-color: #00FF00\">x</span>"
            << makeDocument({{"x", attrs({{"background", "#00FF00"}})}, {nl, plain}});
        // "bolder" counts as bold and 500 does not. The underline is found as the second word of
        // its value, and line-through has no attribute.
        QTest::newRow("css-weights")
            << "<span style='font-weight: bolder'>a</span><span style='font-weight:500'>b</span>"
               "<span style='text-decoration: line-through underline'>c</span><br>"
            << makeDocument(
                   {{"a", bold}, {"b", plain}, {"c", attrs({{"underline", yes}})}, {nl, plain}});
        // A closing tag with nothing open is skipped and must not disturb the text after it.
        QTest::newRow("closing-with-empty-stack")
            << "</span></b>x<br>" << makeDocument({{"x\n", plain}});
        // Unknown tags lose their markup but keep their text. The comment, the picture and the
        // line break in the source before <br> leave nothing.
        QTest::newRow("unknown-tags-ignored")
            << "<i>i</i><em>e</em><!-- c --><img src=x>\n<br>" << makeDocument({{"ie\n", plain}});
        QTest::newRow("only-tags")
            << "<p></p><p></p><br><div></div>" << makeDocument({{"\n\n", plain}});
        QTest::newRow("no-tags-at-all") << "<br>" << makeDocument({{nl, plain}});
        // References are decoded once only: "&amp;lt;" becomes "&lt;" and not "<". The next row
        // checks the same for a numeric one.
        QTest::newRow("amp-lt") << "&amp;lt;<br>" << makeDocument({{"&lt;\n", plain}});
        QTest::newRow("amp-before-decimal")
            << "&amp;#20013;<br>" << makeDocument({{"&#20013;\n", plain}});
        // 0x4E2D is 20013, so the three spellings name the same character.
        QTest::newRow("hex-references")
            << "&#x4e2d;&#X4E2D;&#20013;<br>" << makeDocument({{"中中中\n", plain}});
        // 1114112 is 0x110000, one past the last code point 0x10FFFF, so the reference stays as
        // written.
        QTest::newRow("beyond-unicode")
            << "&#1114112;<br>" << makeDocument({{"&#1114112;\n", plain}});
        // 56832 is 0xDE00. Half a surrogate pair is no character, so these stay as written, even
        // where two neighbours would make up a pair.
        QTest::newRow("surrogate-references")
            << "&#xD83D;&#xde00;&#56832;<br>"
            << makeDocument({{"&#xD83D;&#xde00;&#56832;\n", plain}});
        // One reference gives two UTF-16 units here, as the code point lies above 0xFFFF.
        QTest::newRow("astral-reference") << "&#x1F600;<br>" << makeDocument({{"😀\n", plain}});
        // Only some names are known: "&copy;" stays as written.
        QTest::newRow("named-references")
            << "&lt;a&gt;&quot;&#39;&nbsp;&copy;<br>" << makeDocument({{"<a>\"' &copy;\n", plain}});
        // Without its semicolon a reference is plain text.
        QTest::newRow("unclosed-reference") << "&#12<br>" << makeDocument({{"&#12\n", plain}});
    }
    void readsTheExtractForm() {
        QFETCH(QString, text);
        QFETCH(EditorDocument, document);
        QCOMPARE(Codec::decodeToDocument(text), document);
    }
};

QTEST_MAIN(TestBoardForm)
#include "tst_board_form.moc"
