#pragma once

#include <QString>

#include <vector>

// Turns the stream of recognised texts into a read position in the script: the number of
// UTF-16 code units of the script already spoken. Only Chinese characters (U+4E00..U+9FFF and
// U+3000..U+303F) are compared; everything else in the script is skipped when windows are cut
// but counted in positions. The recogniser repeats the growing text of an utterance, so each
// call works on the part that is new since the previous text.
//
// The script never changes during the matcher's life, so the positions of its Chinese
// characters are indexed once: cutting a window then costs time in proportion to the window,
// not to the stretch of other text (an English passage, a table of numbers) it has to skip.
class PrompterTextAlgorithm {
public:
    PrompterTextAlgorithm(QString script, int window);

    // Takes the latest recognised text; returns the new read position (also stored).
    int matchGroups(const QString &text);

    int position() const { return position_; }
    // Set from outside by steps, resets, remote indexes and manual scrolls; the look-ahead
    // offset and the previous text stay as they are.
    void setPosition(int position);
    int lookAhead() const { return lookAhead_; }
    const QString &previous() const { return previous_; }
    const QString &script() const { return script_; }
    int window() const { return window_; }

    static bool isCjk(QChar c);
    static QString filter(const QString &text);
    // Index just after the n-th Chinese character of text; 0 for n <= 0; text's length when it
    // holds fewer.
    static int _backTextString(const QString &text, int n);
    // Partial ratio 0..100 of two texts.
    static int score(const QString &a, const QString &b);

private:
    struct Cut {
        int start = 0;
        int end = 0;   // raw end of the cut in the script
        int extra = 0; // code units added beyond the nominal size
        QString cjk;   // its Chinese characters
    };

    int cjkRankAtOrAfter(int index) const;
    Cut cutWindow(int start) const;
    Cut cutLookAhead(int start) const;
    QString cjkBetween(int begin, int end) const;
    int rawOffset(const Cut &cut, int n) const;
    bool lookAheadHit(const QString &region, const QString &delta, int &end) const;

    QString script_;
    int window_;
    int position_ = 0;
    QString previous_;
    int lookAhead_ = 0;
    std::vector<int> cjkPositions_;
};
