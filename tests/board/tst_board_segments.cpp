/*
 * Checks the preparation of a script: markup is removed, the text is cut into segments, and an
 * index into the whole text is mapped to a segment and an offset inside it. Content, segments and
 * styled runs come from one prepare call and have to agree with each other, since locate counts
 * through the segment lengths.
 */
#include "features/phrases_page/board/board_script_segments.h"

#include <QTest>

// How a loaded script becomes the board's plain text and segments, and where read positions
// fall among the segments.
class TestBoardSegments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scriptsBecomeSegments_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<bool>("styled");
        // The line break stays in the content but becomes a space in the segment. Both are one
        // unit long, so positions in the two still match.
        QTest::newRow("plain-lines")
            << "第一行\n第二行"
            << "第一行\n第二行" << QStringList{"第一行 ", "第二行"} << false;
        QTest::newRow("one-character") << "好"
                                       << "好" << QStringList{"好"} << false;
        // An empty script gives no segment at all, not one empty segment.
        QTest::newRow("empty") << ""
                               << "" << QStringList{} << false;
        QTest::newRow("english-only") << "Hello world"
                                      << "Hello world" << QStringList{"Hello world"} << false;
        QTest::newRow("manuscript-bold") << "<b>加粗</b>正文"
                                         << "加粗正文" << QStringList{"加粗正文"} << true;
        // A tag that is never closed is still removed from the text, and the script counts as
        // styled.
        QTest::newRow("broken-tag") << "开头<b>没有结尾"
                                    << "开头没有结尾" << QStringList{"开头没有结尾"} << true;
    }
    void scriptsBecomeSegments() {
        QFETCH(QString, text);
        QFETCH(QString, content);
        QFETCH(QStringList, segments);
        QFETCH(bool, styled);
        const BoardScriptSegments script = BoardScriptSegments::prepare(text);
        QCOMPARE(script.content(), content);
        QCOMPARE(script.segments(), segments);
        QCOMPARE(script.styledRuns().isEmpty(), !styled);
        // Styled runs are kept per segment, so there must be one entry for each; a plain script
        // has none.
        if (styled)
            QCOMPARE(script.styledRuns().size(), script.count());
    }

    void longScriptSplitsIntoChunksOfAtMost500() {
        const QString text = QString(u'字').repeated(200000);
        const BoardScriptSegments script = BoardScriptSegments::prepare(text);
        // 200000 / 500 gives 400 full chunks, and the last of them starts at 199500.
        QCOMPARE(script.count(), 400);
        QCOMPARE(script.segmentsLength(), 200000);
        QCOMPARE(script.textStart(399), 399 * 500);
    }

    void positionsAreLocated_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("segment");
        QTest::addColumn<int>("offset");
        // Segments "abc ", "ef ", "ghi" (lengths 4, 3, 3).
        QTest::newRow("start") << 0 << 0 << 0;
        QTest::newRow("inside-first") << 3 << 0 << 3;
        // A boundary belongs to the segment that follows it, so index 4 is offset 0 of the second
        // segment.
        QTest::newRow("end-of-first-is-start-of-second") << 4 << 1 << 0;
        // 8 less the lengths 4 and 3 leaves offset 1 in the third segment.
        QTest::newRow("inside-last") << 8 << 2 << 1;
        QTest::newRow("at-total-length") << 10 << 2 << 3;
        // Indexes past the total of 10 are held at the end of the last segment, and negative ones
        // at the start of the first.
        QTest::newRow("beyond-total-length") << 50 << 2 << 3;
        QTest::newRow("negative") << -5 << 0 << 0;
    }
    void positionsAreLocated() {
        QFETCH(int, index);
        QFETCH(int, segment);
        QFETCH(int, offset);
        const BoardScriptSegments script =
            BoardScriptSegments::prepare(QStringLiteral("abc\nef\nghi"));
        QCOMPARE(script.segments(), (QStringList{"abc ", "ef ", "ghi"}));
        const BoardScriptSegments::Place place = script.locate(index);
        QCOMPARE(place.segment, segment);
        QCOMPARE(place.offset, offset);
    }
};

QTEST_GUILESS_MAIN(TestBoardSegments)
#include "tst_board_segments.moc"
