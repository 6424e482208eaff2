// Where hit words are marked, and the field that holds at most its limit however text arrives.
#include "features/sensitive_page/sensitive_highlighter.h"
#include "features/sensitive_page/sensitive_hit_matcher.h"
#include "widgets/length_limited_text_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using Range = SensitiveHitMatcher::Range;
using Ranges = QList<Range>;
Q_DECLARE_METATYPE(Ranges)

namespace {
// The marks as "start+length" pieces, easy to read in a failure.
QStringList spelled(const Ranges &ranges) {
    // Starts and lengths count UTF-16 units, as QString does: a range from 0 of length 3 becomes
    // "0+3". No ranges give an empty list, which is what the rows without a hit expect.
    QStringList out;
    for (const Range &range : ranges)
        out.append(QStringLiteral("%1+%2").arg(range.start).arg(range.length));
    return out;
}
} // namespace

// The matcher is tested on plain strings first, then through a highlighter on a document, and last
// the field's limit on its own with no highlighter attached.
class TestHitMarks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The column names and types have to match the QFETCH lines in marks(). The expected marks are
    // the union of all hits in text order, so neither the order of the words nor how often one is
    // listed may change them.
    void marks_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("marks");
        QTest::newRow("overlapping words both mark")
            << QStringList{"ab", "abc"} << "abcd" << QStringList{"0+3"};
        QTest::newRow("listed the other way")
            << QStringList{"abc", "ab"} << "abcd" << QStringList{"0+3"};
        // "abc" covers 0 to 3 and "bcd" covers 1 to 4 (ends excluded), so one mark of length 4
        // remains.
        QTest::newRow("word inside a longer one")
            << QStringList{"abc", "bcd"} << "abcde" << QStringList{"0+4"};
        // Read as a pattern, "a.b" would also hit "axb" at 0.
        QTest::newRow("dot is a dot") << QStringList{"a.b"} << "axb a.b" << QStringList{"4+3"};
        QTest::newRow("bar is a bar") << QStringList{"a|b"} << "a b a|b" << QStringList{"4+3"};
        QTest::newRow("lone bracket") << QStringList{"("} << "f(x)" << QStringList{"1+1"};
        QTest::newRow("case counts") << QStringList{"Test"} << "test Test" << QStringList{"5+4"};
        // The text has a space at 1, so a blank word that was kept would give "1+1".
        QTest::newRow("blank words ignored") << QStringList{" ", "  "} << "a b" << QStringList{};
        QTest::newRow("duplicates")
            << QStringList{"第一", "第一"} << "第一第二第一" << QStringList{"0+2", "4+2"};
        // Only the second "最好" has a space before it, and the mark includes that space. A trimmed
        // word would also hit at 0.
        QTest::newRow("words keep their spaces")
            << QStringList{" 最好"} << "最好 最好" << QStringList{"2+3"};
        QTest::newRow("no words") << QStringList{} << "abc" << QStringList{};
        QTest::newRow("empty text") << QStringList{"a"} << "" << QStringList{};
        QTest::newRow("emoji beside a hit") << QStringList{"好"} << "😀好😀" << QStringList{"2+1"};
        QTest::newRow("hit after an emoji hit")
            << QStringList{"😀", "bad"} << "😀 bad" << QStringList{"0+2", "3+3"};
        // "𠮷" takes two units, so the first "坏" stands at 5. Counting characters instead would put
        // it at 4.
        QTest::newRow("hits after a supplementary-plane hit")
            << QStringList{"𠮷", "坏"} << "𠮷野家 坏 坏" << QStringList{"0+2", "5+1", "7+1"};
        // The two words are the high and the low surrogate of "😀". Neither may mark half of it,
        // while "x" behind the pair is still found at 2.
        QTest::newRow("half a pair is no word")
            << QStringList{QString(QChar(0xD83D)), QString(QChar(0xDE00)), "x"} << "😀x"
            << QStringList{"2+1"};
        // "b" at 1 and "d" at 3 both end before "abcde" does, yet that hit starts ahead of them,
        // so one range has to take in both.
        QTest::newRow("long word swallows earlier marks")
            << QStringList{"b", "d", "abcde"} << "abcdef" << QStringList{"0+5"};
        QTest::newRow("touching hits join")
            << QStringList{"ab", "cd"} << "abcd ab" << QStringList{"0+4", "5+2"};
        // "aa" occurs at 0 and again at 1. A search that resumed behind each hit would miss the
        // second and give "0+2".
        QTest::newRow("repeated letters")
            << QStringList{"aa"} << "aaab aa" << QStringList{"0+3", "5+2"};
    }
    void marks() {
        QFETCH(QStringList, words);
        QFETCH(QString, text);
        QFETCH(QStringList, marks);
        QCOMPARE(spelled(SensitiveHitMatcher(words).marks(text)), marks);
    }

    void highlighterMarksTypedTextWithoutReadingMarkup() {
        QPlainTextEdit field;
        auto *highlighter = new SensitiveHighlighter(field.document());
        // The words are set while the document is still empty, so the marks have to come from the
        // text change that follows, with no event loop run in between.
        highlighter->setWords({QStringLiteral("<b>")});
        field.setPlainText(QStringLiteral("x <b>最好</b>"));
        QTextDocument &document = *field.document();
        const QList<QTextLayout::FormatRange> formats = document.firstBlock().layout()->formats();
        // A failed QCOMPARE leaves the function, so formats[0] is read only when it exists. "</b>"
        // does not contain "<b>" and adds no second range.
        QCOMPARE(formats.size(), 1);
        QCOMPARE(formats[0].start, 2);
        QCOMPARE(formats[0].length, 3);
        QVERIFY(formats[0].format.fontUnderline());
        QCOMPARE(document.toPlainText(), QStringLiteral("x <b>最好</b>"));
    }

    void limitHolds_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("arriving");
        QTest::addColumn<QString>("after");
        // A limit of 5 units.
        QTest::newRow("typing past the limit") << "type"
                                               << "abcd"
                                               << "xyz"
                                               << "abcdx";
        QTest::newRow("paste cut") << "paste"
                                   << "ab"
                                   << "123456"
                                   << "ab123";
        // One unit is free and the emoji needs two, so nothing goes in.
        QTest::newRow("paste never splits a pair") << "paste"
                                                   << "abcd"
                                                   << "😀"
                                                   << "abcd";
        QTest::newRow("pair that fits") << "paste"
                                        << "abc"
                                        << "😀x"
                                        << "abc😀";
        QTest::newRow("input method commit") << "ime"
                                             << "abc"
                                             << "你好吗"
                                             << "abc你好";
        // The caret stands behind "a" with one unit free. The arriving text is cut to "你", and
        // "bcd" behind the caret stays whole.
        QTest::newRow("input method in the middle") << "ime-middle"
                                                    << "abcd"
                                                    << "你好"
                                                    << "a你bcd";
        // Three units are free and a line break takes one, so "1", the break and "2" fit.
        QTest::newRow("line breaks count") << "paste"
                                           << "ab"
                                           << "1\n2\n3"
                                           << "ab1\n2";
    }
    void limitHolds() {
        QFETCH(QString, way);
        QFETCH(QString, before);
        QFETCH(QString, arriving);
        QFETCH(QString, after);
        LengthLimitedTextEdit field(5);
        // This also resets the undo history, so the undo below can only take back what arrives
        // afterwards.
        field.setPlainText(before);
        field.moveCursor(QTextCursor::End);
        if (way == QLatin1String("ime-middle")) {
            field.moveCursor(QTextCursor::Start);
            field.moveCursor(QTextCursor::NextCharacter);
        }
        if (way == QLatin1String("type")) {
            QTest::keyClicks(&field, arriving);
        } else if (way == QLatin1String("paste")) {
            QApplication::clipboard()->setText(arriving);
            field.paste();
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(arriving);
            QApplication::sendEvent(&field, &commit);
        }
        QCOMPARE(field.toPlainText(), after);
        QCOMPARE(field.length(), int(after.size()));
        // Typing arrives as several key events, so the check for a single undo step covers only
        // paste and commit.
        if (way == QLatin1String("type"))
            return;
        // The cut is part of the same step: one undo brings the text before back.
        field.undo();
        // Where nothing fitted, before and after are equal, and the undo must not take away the
        // text that was set.
        QCOMPARE(field.toPlainText(), before);
    }
};

QTEST_MAIN(TestHitMarks)
#include "tst_hit_marks.moc"
