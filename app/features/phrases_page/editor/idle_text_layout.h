#pragma once

#include <QAbstractTextDocumentLayout>

// Stands in for a document's layout while a large change is made, so the change is not laid
// out piece by piece; afterwards the document gets a fresh layout of the toolkit, which lays
// out what a view shows first and the rest step by step.
class IdleTextLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    explicit IdleTextLayout(QTextDocument *document)
        : QAbstractTextDocumentLayout(document) {}

    void draw(QPainter *, const PaintContext &) override {}
    int hitTest(const QPointF &, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame *) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock &) const override { return {}; }

protected:
    void documentChanged(int, int, int) override {}
};

// Pauses the layout of a document for its lifetime when `pause` is true.
class TextLayoutPause {
public:
    TextLayoutPause(QTextDocument *document, bool pause);
    ~TextLayoutPause();
    TextLayoutPause(const TextLayoutPause &) = delete;
    TextLayoutPause &operator=(const TextLayoutPause &) = delete;

private:
    QTextDocument *document_;
    bool paused_;
};
