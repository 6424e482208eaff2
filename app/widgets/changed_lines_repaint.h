#pragma once

#include <QList>
#include <QObject>
#include <QTextLayout>

#include <climits>

class QPlainTextEdit;
class QRectF;
class QTextBlock;

// Lets an edit inside a long paragraph of a plain-text field repaint only from the first line
// it changed downward. After an edit the field's layout asks for the whole view to be
// repainted, which for one paragraph of thousands of characters is every glyph on screen, on
// every keystroke. A line counts as unchanged when it starts, ends and lies where it did, holds
// no edited text and keeps its formats; whenever that cannot be known (an edit across
// paragraphs, a new width or font, an input method's preedit) the whole view is repainted.
class ChangedLinesRepaint : public QObject {
    Q_OBJECT
public:
    explicit ChangedLinesRepaint(QPlainTextEdit *field);

private:
    struct Line {
        int start = 0;
        int length = 0;
        qreal y = 0;
        qreal height = 0;
        qreal width = 0;
        bool operator==(const Line &) const = default;
    };
    // A paragraph as it was last laid out and painted.
    struct Paragraph {
        int blockNumber = -1;
        int blockCount = 0;
        QList<Line> lines;
        QList<QTextLayout::FormatRange> formats;
    };

    void edited(int from, int added);
    void layoutChanged();
    Paragraph describe(const QTextBlock &block) const;
    int firstChangedLine(const QTextBlock &block, const Paragraph &now, int editedFrom) const;
    void repaintFrom(const QTextBlock &block, int line);

    QPlainTextEdit *field_;
    Paragraph shown_;
    // The earliest position edited since the layout last reported; INT_MAX for none.
    int editedFrom_ = INT_MAX;
    bool editedAcrossParagraphs_ = false;
};
