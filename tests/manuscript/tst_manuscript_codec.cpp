/*
 * Checks the manuscript codec in both directions: encodeFromDocument writes a document as tagged
 * text and decodeToDocument reads it back. The writing and reading rows fix each direction
 * separately, and the stability rows then require that reading and writing again gives the same
 * text. Further tests cover which reader a text is given to and how typed "<" signs are kept from
 * turning into tags. The document always ends in a line break that the text does not show, so the
 * writer leaves it out and the reader adds it.
 */
#include "document_builder.h"
#include "features/phrases_page/manuscript/manuscript_rich_text_codec.h"

#include <QTest>

using Codec = ManuscriptRichTextCodec;

Q_DECLARE_METATYPE(EditorDocument)

class TestManuscriptCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesDocuments_data() {
        QTest::addColumn<EditorDocument>("document");
        QTest::addColumn<QString>("written");
        const QString nl = QStringLiteral("\n");
        // The only line break is the closing one, which is not written, so nothing is left.
        QTest::newRow("empty-document") << makeDocument({{nl, plain}}) << QString();
        QTest::newRow("leading-empty-lines")
            << makeDocument({{nl, plain}, {nl, plain}, {"abc\n", plain}}) << "\n\nabc";
        QTest::newRow("final-line-break-adds-nothing") << makeDocument({{"abc\n", plain}}) << "abc";
        // Of two closing breaks only the last is left out; the other is the empty line the user
        // sees.
        QTest::newRow("ends-in-empty-line") << makeDocument({{"abc\n\n", plain}}) << "abc\n";
        // Each run opens and closes its own tags, even where neighbours share a style. Merging the
        // bold pairs would change the text on every save.
        QTest::newRow("consecutive-runs-share-no-tag")
            << makeDocument({{"a", attrs({{"bold", yes}})},
                             {"b", attrs({{"bold", yes}, {"italic", yes}})},
                             {nl, plain}})
            << "<b>a</b><b><i>b</i></b>";
        // The order of nesting is fixed, from bold outermost to mark innermost. The text colour
        // sits on the underline tag, so no fc tag is written, and colours come out in upper case.
        QTest::newRow("full-nesting-order")
            << makeDocument({{"x", attrs({{"bold", yes},
                                          {"italic", yes},
                                          {"underline", yes},
                                          {"color", "#00ff00"},
                                          {"background", "#0000FF"}})},
                             {nl, plain}})
            << "<b><i><u color=\"#00FF00\"><mark color=\"#0000FF\">x</mark></u></i></b>";
        QTest::newRow("underline-carries-colour")
            << makeDocument({{"r", attrs({{"underline", yes}, {"color", "#FF0000"}})}, {nl, plain}})
            << "<u color=\"#FF0000\">r</u>";
        QTest::newRow("plain-underline")
            << makeDocument({{"r", attrs({{"underline", yes}})}, {nl, plain}}) << "<u>r</u>";
        // The value is trimmed and put in upper case. Without an underline to carry it, the colour
        // gets its own fc tag.
        QTest::newRow("text-colour")
            << makeDocument({{"c", attrs({{"color", " #abcdef "}})}, {nl, plain}})
            << "<fc color=\"#ABCDEF\">c</fc>";
        // The first two of eight digits are the alpha and are dropped: 80ff0000 leaves FF0000.
        QTest::newRow("eight-digit-colour-drops-alpha")
            << makeDocument({{"c", attrs({{"color", "#80ff0000"}})}, {nl, plain}})
            << "<fc color=\"#FF0000\">c</fc>";
        QTest::newRow("bare-six-digits")
            << makeDocument({{"c", attrs({{"background", "ffee00"}})}, {nl, plain}})
            << "<mark color=\"#FFEE00\">c</mark>";
        QTest::newRow("bare-eight-digits")
            << makeDocument({{"c", attrs({{"color", "7f123abc"}})}, {nl, plain}})
            << "<fc color=\"#123ABC\">c</fc>";
        // The number reads as alpha, red, green, blue: FF is dropped and 0086FF remains. It is
        // given as qint64 because it does not fit a signed 32-bit integer.
        QTest::newRow("integer-colour-argb")
            << makeDocument({{"c", attrs({{"color", QVariant(qint64(0xFF0086FF))}})}, {nl, plain}})
            << "<fc color=\"#0086FF\">c</fc>";
        // Only hexadecimal digits and integers are taken as colours; for a name the text is
        // written without a tag.
        QTest::newRow("colour-name-dropped")
            << makeDocument({{"c", attrs({{"color", "red"}})}, {nl, plain}}) << "c";
        QTest::newRow("seven-digits-dropped")
            << makeDocument({{"c", attrs({{"color", "#1234567"}})}, {nl, plain}}) << "c";
        // The text "true" is not the boolean true, so no tag is written.
        QTest::newRow("bold-must-be-true")
            << makeDocument({{"c", attrs({{"bold", "true"}, {"italic", false}})}, {nl, plain}})
            << "c";
        // The heading level sits on the line break insert that ends the line, not on the title's
        // text.
        QTest::newRow("heading-2")
            << makeDocument({{"Title", plain}, {nl, attrs({{"header", 2}})}}) << "<h2>Title</h2>";
        // 1.7 is cut to 1, not rounded to 2.
        QTest::newRow("fractional-heading-truncated")
            << makeDocument({{"T", plain}, {nl, attrs({{"header", 1.7}})}}) << "<h1>T</h1>";
        // An empty line gets no heading tags, so its level is lost when written.
        QTest::newRow("heading-on-empty-line")
            << makeDocument({{nl, attrs({{"header", 1}})}, {"x\n", plain}}) << "\nx";
        QTest::newRow("heading-4-unwrapped")
            << makeDocument({{"T", plain}, {nl, attrs({{"header", 4}})}}) << "T";
        // The level has to be a number; the text "2" is not converted.
        QTest::newRow("heading-as-text-unwrapped")
            << makeDocument({{"T", plain}, {nl, attrs({{"header", "2"}})}}) << "T";
        QTest::newRow("size-and-others-dropped")
            << makeDocument({{"s", attrs({{"size", "18"}, {"link", "x"}})}, {nl, plain}}) << "s";
        // A run that spans lines is closed before the break and opened again after it. The level 3
        // belongs to the second break, so only "b" becomes a heading, with its bold tag inside the
        // heading tag.
        QTest::newRow("line-break-inside-styled-text")
            << makeDocument({{"a\nb", attrs({{"bold", yes}})}, {nl, attrs({{"header", 3}})}})
            << "<b>a</b>\n<h3><b>b</b></h3>";
        // Lines end at "\n" alone; a carriage return before it is ordinary text.
        QTest::newRow("carriage-return-kept") << makeDocument({{"a\r\n", plain}}) << "a\r";
        QTest::newRow("cjk-and-emoji")
            << makeDocument({{"台词😀", attrs({{"italic", yes}})}, {nl, plain}}) << "<i>台词😀</i>";
    }
    void writesDocuments() {
        QFETCH(EditorDocument, document);
        QFETCH(QString, written);
        QCOMPARE(Codec::encodeFromDocument(document), written);
    }

    void dropsEmbeds() {
        EditorDocument document;
        document.insertText("a");
        // An embed has no form in the text, so it leaves no trace and the texts on both sides join
        // up.
        document.insertEmbed(QVariantMap{{"image", "x.png"}});
        document.insertText("b\n");
        QCOMPARE(Codec::encodeFromDocument(document), QStringLiteral("ab"));
    }

    void readsManuscripts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<EditorDocument>("document");
        const QString nl = QStringLiteral("\n");
        const QVariantMap bold = attrs({{"bold", yes}});
        QTest::newRow("empty-text") << QString() << makeDocument({{nl, plain}});
        QTest::newRow("leading-line-feed") << "\nabc" << makeDocument({{"\nabc\n", plain}});
        // The reader always adds the closing break, even when the text already ends in one. This
        // is the reverse of the writer's rule and keeps a last empty line.
        QTest::newRow("trailing-line-feed") << "abc\n" << makeDocument({{"abc\n\n", plain}});
        // A closing tag removes the style opened last, whatever its name: "</b>" takes away the
        // italic, so "z" is still bold.
        QTest::newRow("closer-pops-last-push")
            << "<b>x<i>y</b>z</i>"
            << makeDocument({{"x", bold},
                             {"y", attrs({{"bold", yes}, {"italic", yes}})},
                             {"z", bold},
                             {nl, plain}});
        QTest::newRow("closer-with-empty-stack") << "</b>x" << makeDocument({{"x\n", plain}});
        QTest::newRow("colour-tag-without-colour")
            << "<fc>x</fc>" << makeDocument({{"x\n", plain}});
        // Open styles end with the line. Neither the break nor "b" is bold, and the closing tag
        // left over has nothing to close.
        QTest::newRow("style-starts-afresh-each-line")
            << "<b>a\nb</b>" << makeDocument({{"a", bold}, {"\nb\n", plain}});
        // The tag name may be in either case, but "color" has to be in lower case; otherwise the
        // tag counts as one without a colour.
        QTest::newRow("upper-case-attribute-name")
            << "<FC COLOR=\"#FF0000\">x</FC>" << makeDocument({{"x\n", plain}});
        QTest::newRow("upper-case-tag-lower-attribute")
            << "<FC color='#ff0000'>x</FC>"
            << makeDocument({{"x", attrs({{"color", "#FF0000"}})}, {nl, plain}});
        QTest::newRow("underline-colour-reads-as-colour")
            << "<u color=\"#FF0000\">r</u>"
            << makeDocument(
                   {{"r", attrs({{"underline", yes}, {"color", "#FF0000"}})}, {nl, plain}});
        // Both tags set the text colour, and the inner fc replaces the one from the underline.
        QTest::newRow("text-colour-wins-over-underline-colour")
            << "<u color=\"#FF0000\"><fc color=\"#00FF00\">r</fc></u>"
            << makeDocument(
                   {{"r", attrs({{"underline", yes}, {"color", "#00FF00"}})}, {nl, plain}});
        QTest::newRow("eight-digit-attribute-loses-first-two")
            << "<mark color=\"#80112233\">m</mark>"
            << makeDocument({{"m", attrs({{"background", "#112233"}})}, {nl, plain}});
        // Seven digits are neither six nor eight, so the colour is ignored but the text stays.
        QTest::newRow("seven-digit-attribute-ignored")
            << "<mark color=\"#1122334\">m</mark>" << makeDocument({{"m\n", plain}});
        QTest::newRow("size-unquoted")
            << "<size val=18>x</size>"
            << makeDocument({{"x", attrs({{"size", "18"}})}, {nl, plain}});
        // Unlike "color", the "val" of a size tag is accepted in upper case too. The size is kept
        // as text, not as a number.
        QTest::newRow("size-upper-case-name")
            << "<SIZE VAL='120'>x</SIZE>"
            << makeDocument({{"x", attrs({{"size", "120"}})}, {nl, plain}});
        QTest::newRow("heading") << "<h2>Title</h2>"
                                 << makeDocument({{"Title", plain}, {nl, attrs({{"header", 2}})}});
        // The opening and closing names match regardless of case, and blanks or a carriage return
        // after the closing tag are dropped.
        QTest::newRow("heading-upper-case-trailing-blank")
            << "<H3><b>T</b></h3>  \r" << makeDocument({{"T", bold}, {nl, attrs({{"header", 3}})}});
        QTest::newRow("empty-heading")
            << "<h1></h1>" << makeDocument({{nl, attrs({{"header", 1}})}});
        // With different levels the line is no heading, and both tags then vanish like unknown
        // ones.
        QTest::newRow("mismatched-heading")
            << "<h1>Title</h2>" << makeDocument({{"Title\n", plain}});
        QTest::newRow("heading-4-is-no-heading") << "<h4>T</h4>" << makeDocument({{"T\n", plain}});
        QTest::newRow("lone-less-than") << "a < b" << makeDocument({{"a < b\n", plain}});
        QTest::newRow("unknown-tag-vanishes")
            << "word <x-tag> word" << makeDocument({{"word  word\n", plain}});
        // "ul" does not mark a text as extract form, so this reader gets it and takes it for an
        // underline.
        QTest::newRow("ul-counts-as-underline")
            << "<ul>x</ul>" << makeDocument({{"x", attrs({{"underline", yes}})}, {nl, plain}});
        QTest::newRow("carriage-return-kept") << "a\r\nb" << makeDocument({{"a\r\nb\n", plain}});
        QTest::newRow("empty-angle-brackets-are-text")
            << "a<>b" << makeDocument({{"a<>b\n", plain}});
    }
    void readsManuscripts() {
        QFETCH(QString, text);
        QFETCH(EditorDocument, document);
        QCOMPARE(Codec::decodeToDocument(text), document);
    }

    // What the writer wrote, read and written again, is the same text.
    void writtenTextIsStable_data() {
        // Only forms the writer itself produces belong here. Text with single quotes or lower-case
        // colours would be read correctly but written differently.
        QTest::addColumn<QString>("text");
        QTest::newRow("trailing-line-feed") << "abc\n";
        QTest::newRow("leading-line-feeds") << "\n\nabc";
        QTest::newRow("heading") << "<h2>Title</h2>";
        QTest::newRow("separate-bold-pairs") << "<b>a</b><b><i>b</i></b>";
        QTest::newRow("coloured-underline") << "<u color=\"#FF0000\">r</u>";
        QTest::newRow("every-tag")
            << "<h1><b><i><u color=\"#00FF00\"><mark color=\"#0000FF\">x</mark></u></i></b></h1>\n"
               "<fc color=\"#123456\">台词</fc> 😀\n\n<i>end</i>";
        QTest::newRow("carriage-return") << "a\r\nb";
    }
    void writtenTextIsStable() {
        QFETCH(QString, text);
        QCOMPARE(Codec::encodeFromDocument(Codec::decodeToDocument(text)), text);
    }

    void sizeIsLostOnTheNextSave() {
        // The size is read into the document, but the writer has no tag for it, so it survives
        // only until the text is written again.
        const EditorDocument read = Codec::decodeToDocument("<size val=18>x</size>");
        QCOMPARE(Codec::encodeFromDocument(read), QStringLiteral("x"));
    }

    void extractFormIsRecognised_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("extract");
        QTest::newRow("p") << "x<p>y" << true;
        QTest::newRow("br-upper-with-blanks") << "a< BR/>b" << true;
        // The opening piece is enough, without a ">". The rows around it show that blanks, a line
        // break and upper case are accepted as well.
        QTest::newRow("span-at-end") << "a<span" << true;
        QTest::newRow("div-across-line-break") << "a<\ndiv>" << true;
        // The whole name has to match, so "pre" does not count as "p".
        QTest::newRow("pre-is-not-p") << "<pre>x</pre>" << false;
        QTest::newRow("bold-only") << "<b>x</b>" << false;
    }
    void extractFormIsRecognised() {
        QFETCH(QString, text);
        QFETCH(bool, extract);
        // The extract reader drops a tag it does not know; the manuscript reader keeps "<pre>"
        // out of the text as well, so tell them apart by a reference, which only HTML decodes.
        const EditorDocument read = Codec::decodeToDocument(text + "&amp;");
        // The extract reader turns the added "&amp;" into "&", so finding it unchanged means that
        // the manuscript reader did the work.
        QCOMPARE(read.plainText().contains("&amp;"), !extract);
    }

    // Typed text shaped like a tag must survive the writer. The writer turns the "<" of such a
    // piece into the fullwidth "＜"; any other "<" stays as typed.
    void guardsTypedTagShapes_data() {
        // readBack differs from the typed text wherever a "<" was replaced: the fullwidth sign is
        // not turned back when read.
        QTest::addColumn<EditorDocument>("document");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("readBack");
        const QString nl = QStringLiteral("\n");
        const QVariantMap bold = attrs({{"bold", yes}});
        QTest::newRow("typed-bold-tag") << makeDocument({{"a<b>c\n", plain}}) << "a＜b>c"
                                        << "a＜b>c";
        // The typed "<" would run on to the ">" of the writer's own closing tag: "<b</b>" would be
        // read as a single tag, losing the "b" and the end of the bold.
        QTest::newRow("less-than-eaten-by-writer-tag")
            << makeDocument({{"a<b", bold}, {nl, plain}}) << "<b>a＜b</b>"
            << "a＜b";
        QTest::newRow("two-typed-less-than-before-a-tag")
            << makeDocument({{"x<y<z", bold}, {nl, plain}}) << "<b>x＜y＜z</b>"
            << "x＜y＜z";
        QTest::newRow("lone-less-than-untouched") << makeDocument({{"a < b\n", plain}}) << "a < b"
                                                  << "a < b";
        // Everything from "<" to the later ">" would be read as an unknown tag and vanish, leaving
        // "1  2".
        QTest::newRow("comparison-read-as-a-tag")
            << makeDocument({{"1 < 2 and 3 > 2\n", plain}}) << "1 ＜ 2 and 3 > 2"
            << "1 ＜ 2 and 3 > 2";
        // Here the "<" stays as typed: the heading's closing tag is matched with the line as a
        // whole, so it does not complete a tag with the typed sign.
        QTest::newRow("in-heading-before-closer")
            << makeDocument({{"a<b", plain}, {nl, attrs({{"header", 1}})}}) << "<h1>a<b</h1>"
            << "a<b";
        QTest::newRow("typed-heading-line")
            << makeDocument({{"<h1>x</h1>\n", plain}}) << "＜h1>x＜/h1>"
            << "＜h1>x＜/h1>";
        // No ">" follows, yet "<p" alone would send the whole text to the extract reader, so it is
        // replaced too.
        QTest::newRow("extract-trigger-without-closer")
            << makeDocument({{"if a <p then\n", plain}}) << "if a ＜p then"
            << "if a ＜p then";
        // The piece that marks extract form may have a line break after the "<", so the check
        // cannot be made line by line.
        QTest::newRow("extract-trigger-across-lines")
            << makeDocument({{"a<\nbr\n", plain}}) << "a＜\nbr"
            << "a＜\nbr";
        // The "<" and the name come from two inserts with no tag written between them, since
        // italic is false. The check has to see the joined text.
        QTest::newRow("extract-trigger-across-runs")
            << makeDocument({{"a<", plain}, {"div", attrs({{"italic", false}})}, {nl, plain}})
            << "a＜div"
            << "a＜div";
    }
    void guardsTypedTagShapes() {
        QFETCH(EditorDocument, document);
        QFETCH(QString, written);
        QFETCH(QString, readBack);
        QCOMPARE(Codec::encodeFromDocument(document), written);
        QString text = Codec::decodeToDocument(written).plainText();
        // Removes the closing line break the reader adds, which is not part of what was written.
        text.chop(1);
        QCOMPARE(text, readBack);
    }
};

QTEST_MAIN(TestManuscriptCodec)
#include "tst_manuscript_codec.moc"
