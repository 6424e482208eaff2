/*
 * Checks the matcher that moves a read position through a script as recognised speech arrives.
 * Hand-computed cases pin down the score, the raw offsets and the ways a call can end: text
 * ignored, exact hit, fuzzy hit, look-ahead, jump to the end. A seeded random test then feeds
 * growing texts to the matcher and to a slow model of the same steps and compares both after each
 * call. Both carry position, look-ahead and previous text from call to call, so they must see the
 * same texts and jumps in the same order. Positions count raw script units, while searching
 * happens in filtered text.
 */
#include "services/prompter_text_algorithm.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

// A plain transcription of the matching steps, cutting and filtering windows the slow way, as
// the yardstick for the indexed matcher.
class ReferenceMatcher {
public:
    ReferenceMatcher(QString script, int window)
        : script_(std::move(script))
        , n_(window) {}
    // Assigned directly when a test jumps. Nothing is clamped here, so the caller keeps the value
    // between 0 and the script length.
    int position = 0;
    // Raw units from position to the start of the next window. It is set by a match beyond the
    // window and cleared by the next search, hit or miss.
    int lookAhead = 0;

    // Takes the whole text heard so far and looks for its new part, the delta, in this order:
    // exactly near the window's start, loosely in the window, loosely in the 30 characters beyond
    // it. The first two move position, the third only sets lookAhead. Filter, score and
    // _backTextString are borrowed from the class under test, so the comparison cannot reveal a
    // mistake in them; score and _backTextString have tables of their own below.
    int match(const QString &text) {
        using A = PrompterTextAlgorithm;
        // An empty previous_ is found at 0, so a first text of a single unit already counts as one
        // longer and is ignored.
        const int p0 = int(text.indexOf(previous_));
        if (p0 >= 0 && text.size() == previous_.size() + 1)
            return position;
        QString delta = text;
        if (p0 >= 0)
            delta.remove(p0, previous_.size());
        // Stored only after the one-unit return above: when 「今」 was skipped, 「今天」 still gives the
        // delta 「今天」 and not just 「天」.
        previous_ = text;
        if (delta.isEmpty())
            return position;
        const int len = int(script_.size());
        if (position >= len) {
            lookAhead = 0;
            return position;
        }
        // A script without a character to match would otherwise be widened to its end by the loop
        // below and count as read.
        if (n_ <= 0 || A::filter(script_).isEmpty()) {
            lookAhead = 0;
            return position;
        }
        const int start = position + lookAhead;
        // This first cut stops one unit short of the script's end; the loop below may still take
        // that unit in.
        QString w = script_.mid(start, std::min(start + n_, len - 1) - start);
        // After a jump, an old lookAhead can put the start past the script although position
        // itself lies inside it.
        if (start >= len - 1 || w.isEmpty()) {
            lookAhead = 0;
            return position;
        }
        QString f = A::filter(w);
        int extra = 0;
        // Widens the window one raw unit at a time until it holds n_ kept characters or the script
        // ends. For 「Hello 大家好 2024 我们开始…」 and n_ = 6 it stops after 18 raw units, with extra at
        // 12.
        while (f.size() < n_ && start + w.size() < len) {
            ++extra;
            w = script_.mid(start, std::min(start + n_ + extra, len) - start);
            f = A::filter(w);
        }
        // A window that reaches the end finishes the script, whatever the delta says.
        if (position + lookAhead + n_ + extra >= len) {
            position = len;
            lookAhead = 0;
            return position;
        }
        const int l = int(delta.size());
        const int k = int(f.indexOf(delta));
        // A hit beyond index 6 is left to the fuzzy loop. The sum k + l counts kept characters,
        // and _backTextString turns it into raw units of w, skipped punctuation included.
        if (k >= 0 && k <= 6) {
            position = position + lookAhead + A::_backTextString(w, k + l);
            lookAhead = 0;
            return position;
        }
        if (!f.isEmpty()) {
            // The first place above 50 wins, even if a later one would score higher. A delta
            // longer than f makes the bound negative, so no place is tried.
            for (int j = 0; j <= f.size() - l; ++j) {
                if (A::score(f.mid(j, l), delta) > 50) {
                    int e = A::_backTextString(w, j + l);
                    // At position 0 a fuzzy hit lands one unit early, and max keeps it from
                    // falling below 0. An exact hit takes no such step back.
                    if (position == 0)
                        e = std::max(e - 1, 0);
                    position = position + lookAhead + e;
                    lookAhead = 0;
                    return position;
                }
            }
        }
        // Not tried when this search already started ahead: a second miss in a row clears
        // lookAhead instead of moving the window farther out.
        if (lookAhead == 0) {
            const int r0 = position + n_ + extra;
            QString r = script_.mid(r0, std::max(0, std::min(r0 + 30, len) - r0));
            QString g = A::filter(r);
            int extra2 = 0;
            while (g.size() < 30 && r0 + r.size() < len) {
                ++extra2;
                r = script_.mid(r0, std::min(r0 + 30 + extra2, len) - r0);
                g = A::filter(r);
            }
            for (int j = 0; j <= g.size() - l;) {
                // Beyond the window the bar is higher: the delta must score above 65 here and once
                // more two characters later. The search gives up when no room is left for that
                // second look.
                if (A::score(g.mid(j, l), delta) <= 65) {
                    ++j;
                    continue;
                }
                if (j + 2 > g.size() - l)
                    break;
                if (A::score(g.mid(j + 2, l), delta) > 65) {
                    int o = A::_backTextString(r, j + l);
                    if (position == 0)
                        o = std::max(o - 1, 0);
                    // Measured from position, which stays put: the window, its extra units, then
                    // the end of the hit.
                    lookAhead = n_ + extra + o;
                    return position;
                }
                ++j;
            }
        }
        lookAhead = 0;
        return position;
    }

private:
    QString script_;
    int n_;
    QString previous_;
};

// It is 44 units long. The comma at index 2 is what makes raw and filtered offsets differ in the
// cases below.
const QString kScript =
    QStringLiteral("今天，我们来聊一聊直播的技巧。首先要准备好稿子，然后练习语速和停顿，"
                   "最后记得和观众互动。");

} // namespace

class TestPrompterTextAlgorithm : public QObject {
    Q_OBJECT

private slots:
    void scores_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("equal") << "直播"
                               << "直播" << 100;
        QTest::newRow("nothing-in-common") << "直播"
                                           << "稿子" << 0;
        QTest::newRow("one-of-four-differs") << "今天我们"
                                             << "今天你们" << 75;
        // The shorter text is compared with its best place in the longer one, so the characters
        // around it cost nothing.
        QTest::newRow("shorter-inside-longer") << "准备好稿子然后"
                                               << "稿子" << 100;
        // Five of eight in common: 100 x 10 / 16 = 62.5, one of eight: 12.5; a half goes up.
        QTest::newRow("half-rounds-away-from-zero") << "甲乙丙丁戊己庚辛"
                                                    << "甲乙丙丁戊子丑寅" << 63;
        QTest::newRow("low-half-rounds-away-from-zero") << "甲乙丙丁戊己庚辛"
                                                        << "甲子丑寅卯辰巳午" << 13;
        // Two empty texts are no match rather than a perfect one.
        QTest::newRow("both-empty") << ""
                                    << "" << 0;
    }
    void scores() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(PrompterTextAlgorithm::score(a, b), expected);
    }

    // Here n counts characters the filter keeps, and expected is the number of raw units needed to
    // cover them. For 3 in 「今天，我们」 these are 今, 天, the skipped comma and 我, so 4.
    void rawOffsets_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("expected");
        QTest::newRow("zero") << "今天，我们" << 0 << 0;
        QTest::newRow("negative") << "今天，我们" << -2 << 0;
        QTest::newRow("skips-latin-comma") << "今天,我们" << 3 << 4;
        QTest::newRow("fullwidth-comma-skipped") << "今天，我们" << 3 << 4;
        QTest::newRow("ideographic-comma-counts") << "今天、我们" << 3 << 3;
        QTest::newRow("fewer-than-n") << "今天 ok" << 5 << 5;
    }
    void rawOffsets() {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(int, expected);
        QCOMPARE(PrompterTextAlgorithm::_backTextString(text, n), expected);
    }

    void oneUnitLongerTextIsIgnoredAndComparedWithTheOlderOne() {
        PrompterTextAlgorithm m(kScript, 12);
        QCOMPARE(m.matchGroups("今"), 0);
        QCOMPARE(m.previous(), QString());
        // Delta 「今天」 found exactly at the window's start: raw end 2.
        QCOMPARE(m.matchGroups("今天"), 2);
        QCOMPARE(m.previous(), QString("今天"));
    }

    void newUtteranceIsMatchedAsAWhole() {
        PrompterTextAlgorithm m(kScript, 12);
        QCOMPARE(m.matchGroups("今天"), 2);
        // 「我们来」 does not contain 「今天」: the whole text is the delta. Window from 2 is
        // 「，我们来聊一聊直播的技巧。」; 「我们来」 ends at raw offset 4.
        QCOMPARE(m.matchGroups("我们来"), 6);
    }

    void exactHitOnlyWithinTheFirstSevenPositions() {
        // 「直播」 sits at filtered index 8 of the first window: not exact, found by the fuzzy
        // search instead, which at position 0 lands one code unit earlier.
        PrompterTextAlgorithm m(kScript, 12);
        // Ten kept characters end at raw offset 11 because of the comma; the step back gives 10.
        QCOMPARE(m.matchGroups("直播"), 10);
        PrompterTextAlgorithm exact(kScript, 12);
        // Filtered index 5 is still within the limit. Seven kept characters end at raw offset 8,
        // with no step back.
        QCOMPARE(exact.matchGroups("聊一"), 8);
    }

    void fuzzyHitAtPositionZeroLandsOneEarlier() {
        // 「今天窝」 is no exact hit; its best place ends at the third Chinese character of
        // 「今天，我们…」, raw end 4, placed at 3.
        PrompterTextAlgorithm m(kScript, 12);
        QCOMPARE(m.matchGroups("今天窝"), 3);
        QCOMPARE(m.lookAhead(), 0);
    }

    void fewerThanWindowCharactersLeftMovesToTheEnd() {
        PrompterTextAlgorithm m(kScript, 12);
        // Position 36 of 44 with a window of 12 reaches past the end, so even a text found nowhere
        // in the script finishes it.
        m.setPosition(int(kScript.size()) - 8);
        QCOMPARE(m.matchGroups("随便什么"), int(kScript.size()));
        QCOMPARE(m.lookAhead(), 0);
    }

    void deltaLongerThanWindowGivesNoFuzzyHit() {
        PrompterTextAlgorithm m(kScript, 4);
        // The window 「我们来聊」 has 4 characters and the delta 7, so no place can hold it, and nothing
        // beyond scores high enough for a look-ahead.
        m.setPosition(3);
        QCOMPARE(m.matchGroups("我们来聊一聊直"), 3);
        QCOMPARE(m.lookAhead(), 0);
    }

    void lookAheadMovesTheNextWindowNotThePosition() {
        const QString script = QStringLiteral(
            "甲乙丙丁子丑子丑子丑寅卯辰巳午未申酉戌亥天地玄黄宇宙洪荒日月盈昃辰宿列张");
        PrompterTextAlgorithm m(script, 4);
        // The window 「甲乙丙丁」 misses. Beyond it the delta fits at 0 and again at 2; it ends 4 units
        // in, less 1 at position 0, which makes 4 + 3 = 7. The next call adds its own 3 units: 0 +
        // 7 + 3 = 10.
        QCOMPARE(m.matchGroups("子丑子丑"), 0);
        QCOMPARE(m.lookAhead(), 7);
        // The next window starts at 7: 「丑子丑寅」.
        QCOMPARE(m.matchGroups("丑子丑"), 10);
        QCOMPARE(m.lookAhead(), 0);
    }

    void externalPositionKeepsPreviousAndLookAhead() {
        PrompterTextAlgorithm m(kScript, 12);
        m.matchGroups("今天");
        m.setPosition(20);
        QCOMPARE(m.previous(), QString("今天"));
        m.setPosition(100000);
        QCOMPARE(m.position(), int(kScript.size()));
        m.setPosition(-5);
        QCOMPARE(m.position(), 0);
    }

    void textOutsideTheCjkSetCountsInRawPositions() {
        const QString script =
            QStringLiteral("Hello 大家好 2024 我们开始 live 今天的直播内容非常丰富精彩");
        PrompterTextAlgorithm m(script, 6);
        // Window from 0: 「大家好我们开」; 「大家好」 ends at raw index 9.
        QCOMPARE(m.matchGroups("大家好"), 9);
    }

    // Each row leaves nothing to search, either no window or no character that the filter keeps.
    void undefinedInputsKeepThePosition_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("window");
        QTest::newRow("window-zero") << kScript << 0;
        QTest::newRow("window-negative") << kScript << -3;
        QTest::newRow("empty-script") << QString() << 12;
        QTest::newRow("no-chinese-character") << QString("Only an English script, 123.") << 12;
    }
    void undefinedInputsKeepThePosition() {
        QFETCH(QString, script);
        QFETCH(int, window);
        PrompterTextAlgorithm m(script, window);
        QCOMPARE(m.matchGroups("今天我们"), 0);
        QCOMPARE(m.matchGroups("Only an"), 0);
        QCOMPARE(m.lookAhead(), 0);
    }

    void agreesWithThePlainAlgorithm_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("window-12") << 12 << 1u;
        QTest::newRow("window-3") << 3 << 2u;
        QTest::newRow("window-1") << 1 << 3u;
        QTest::newRow("window-12-latin-heavy") << 12 << 4u;
    }
    // Texts grow one character at a time, as partial recognition results do. The seed is fixed for
    // each row, so a failure comes back with the same scripts and texts.
    void agreesWithThePlainAlgorithm() {
        QFETCH(int, window);
        QFETCH(quint32, seed);
        QRandomGenerator rng(seed);
        const QString cjk =
            QStringLiteral("今天我们来聊直播技巧首先要准备稿子然后练习语速停顿最后观众互动。、");
        const QStringList others = {" ", ",", "Hello world ", "2024", "!", "OK. ", "\n"};
        // Tied to the row's name: renaming the row without this string would quietly turn the long
        // Latin runs off.
        const bool latinHeavy = QTest::currentDataTag() == QByteArray("window-12-latin-heavy");
        for (int round = 0; round < 12; ++round) {
            QString script;
            const int length = 200 + int(rng.bounded(400));
            while (script.size() < length) {
                if (rng.bounded(latinHeavy ? 3 : 8) == 0)
                    script += others[int(rng.bounded(others.size()))].repeated(
                        latinHeavy ? 1 + int(rng.bounded(20)) : 1);
                else
                    script += cjk[int(rng.bounded(cjk.size()))];
            }
            PrompterTextAlgorithm fast(script, window);
            ReferenceMatcher slow(script, window);
            const QString spoken = PrompterTextAlgorithm::filter(script);
            for (int utterance = 0; utterance < 25; ++utterance) {
                if (rng.bounded(6) == 0) {
                    // The bound is exclusive, so the + 1 lets a jump land on the very end of the
                    // script.
                    const int jump = int(rng.bounded(script.size() + 1));
                    fast.setPosition(jump);
                    slow.position = jump;
                }
                const int from = int(rng.bounded(spoken.size()));
                QString text;
                const int words = 1 + int(rng.bounded(12));
                for (int w = 0; w < words && from + w < spoken.size(); ++w) {
                    QChar c = spoken[from + w];
                    // About one character in five is replaced, like a misheard one, which leads
                    // calls into the fuzzy and look-ahead searches.
                    if (rng.bounded(5) == 0)
                        c = cjk[int(rng.bounded(cjk.size()))];
                    text += c;
                    QCOMPARE(fast.matchGroups(text), slow.match(text));
                    QCOMPARE(fast.lookAhead(), slow.lookAhead);
                }
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestPrompterTextAlgorithm)
#include "tst_prompter_text_algorithm.moc"
