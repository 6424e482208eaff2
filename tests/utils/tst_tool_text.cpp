/*
 * Checks four text helpers of Tool with tables of cases. Each slot ending in _data fills rows of
 * input and expected output, and QtTest then runs the slot of the plain name once per row, which
 * fetches the columns by name and compares. The column names and types must therefore agree
 * between the two slots. No state passes from one row to the next, so rows can be added in any
 * order.
 */
#include "core/utils/tool.h"

#include <QTest>

class TestToolText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A line feed ends a chunk and turns into a trailing space; a run without one is cut after 500
    // UTF-16 units. Only the rest after the last cut is trimmed, and it is kept even when trimming
    // empties it ("a\n  " gives "a " and ""), yet nothing is added when the text ends at the line
    // feed.
    void splitText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("chunks");
        QTest::newRow("two-lines") << "ab\ncd" << QStringList({"ab ", "cd"});
        QTest::newRow("trailing-line-feed") << "ab\n" << QStringList({"ab "});
        QTest::newRow("empty-line") << "a\n\nb" << QStringList({"a ", " ", "b"});
        QTest::newRow("rest-is-trimmed") << "  x  " << QStringList({"x"});
        QTest::newRow("blank-rest-kept-empty") << "a\n  " << QStringList({"a ", ""});
        QTest::newRow("earlier-chunks-untrimmed") << "  a \nb" << QStringList({"  a  ", "b"});
        QTest::newRow("empty-text") << QString() << QStringList();
        QTest::newRow("long-line")
            << QString(1200, 'x')
            << QStringList({QString(500, 'x'), QString(500, 'x'), QString(200, 'x')});
        // The cut falls after the 500th x, before the line feed is reached, so the line feed forms
        // a chunk of its own.
        QTest::newRow("cut-after-500-then-line-feed")
            << QString(500, 'x') + "\ny" << QStringList({QString(500, 'x'), " ", "y"});
        // An emoji whose halves would straddle the cut moves whole into the next chunk.
        QTest::newRow("emoji-on-the-cut")
            << QString(499, 'x') + "😀y" << QStringList({QString(499, 'x'), "😀y"});
    }
    void splitText() {
        QFETCH(QString, text);
        QFETCH(QStringList, chunks);
        QCOMPARE(Tool::splitText(text), chunks);
    }

    void cleanString_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clean");
        QTest::newRow("emoji-dropped") << "台词😀好"
                                       << "台词好";
        // 0xD800 and 0xDFFF are the first and last surrogate values, so both ends of the range are
        // covered.
        QTest::newRow("lone-surrogates-dropped")
            << QString("a") + QChar(0xD800) + "b" + QChar(0xDFFF) << "ab";
        // 0xE000 comes right after the surrogates and 0xFFFF is the last 16-bit value; a filter
        // reaching past the surrogates would fail here.
        QTest::newRow("private-use-and-bmp-kept")
            << QString("x") + QChar(0xE000) + QChar(0xFFFF) + "\n"
            << QString("x") + QChar(0xE000) + QChar(0xFFFF) + "\n";
    }
    void cleanString() {
        QFETCH(QString, text);
        QFETCH(QString, clean);
        QCOMPARE(Tool::cleanString(text), clean);
    }

    void filterExtraNewlines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filtered");
        QTest::newRow("three-crlf") << "a\r\n\r\n\r\nb"
                                    << "a\n\nb";
        QTest::newRow("two-line-feeds-kept") << "a\n\nb"
                                             << "a\n\nb";
        QTest::newRow("two-crlf-kept-as-written") << "a\r\n\r\nb"
                                                  << "a\r\n\r\nb";
        // Read as \r, \r\n, \n and \r, this is four breaks, so it shrinks to two.
        QTest::newRow("mixed-breaks") << "a\r\r\n\n\rb"
                                      << "a\n\nb";
        QTest::newRow("four-blanks") << "a    b"
                                     << "a  b";
        QTest::newRow("three-blanks") << "a   b"
                                      << "a  b";
        QTest::newRow("two-blanks-kept") << "a  b"
                                         << "a  b";
        QTest::newRow("tabs-untouched") << "a\t\t\t\tb"
                                        << "a\t\t\t\tb";
        QTest::newRow("both") << "x   \n\n\n   y"
                              << "x  \n\n  y";
    }
    void filterExtraNewlines() {
        QFETCH(QString, text);
        QFETCH(QString, filtered);
        QCOMPARE(Tool::filterExtraNewlines(text), filtered);
    }

    void constructTime_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("hours") << 3725.0 << "1时2分5秒";
        QTest::newRow("minutes") << 65.0 << "1分5秒";
        QTest::newRow("fraction-truncated") << 59.9 << "59秒";
        QTest::newRow("below-one-second") << 0.4 << "0秒";
        QTest::newRow("exact-hour") << 3600.0 << "1时0分0秒";
        // 90061 is 25 * 3600 + 61: hours keep counting past 24 rather than turning into days.
        QTest::newRow("many-hours") << 90061.0 << "25时1分1秒";
        // Converting a non-finite double to an integer is undefined in C++, so these inputs need
        // an answer of their own.
        QTest::newRow("not-a-number") << qQNaN() << "0秒";
        QTest::newRow("infinite") << qInf() << "0秒";
    }
    void constructTime() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(Tool::constructTime(seconds), text);
    }
};

QTEST_MAIN(TestToolText)
#include "tst_tool_text.moc"
