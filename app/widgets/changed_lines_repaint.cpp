#include "widgets/changed_lines_repaint.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <utility>

ChangedLinesRepaint::ChangedLinesRepaint(QPlainTextEdit *field)
    : QObject(field)
    , field_(field) {
    QTextDocument *document = field->document();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    // The field forwards every request of its layout as a repaint of the whole view; this
    // narrows the ones that follow an edit. The field keeps its document and layout for its
    // life, so the connection replaced here stays replaced.
    disconnect(layout, SIGNAL(update(QRectF)), nullptr, nullptr);
    connect(layout, &QAbstractTextDocumentLayout::update, this,
            &ChangedLinesRepaint::layoutChanged);
    connect(document, &QTextDocument::contentsChange, this,
            [this](int from, int, int added) { edited(from, added); });
    // A paragraph the layout redid in place is repainted by the field itself; what was described
    // of it no longer tells what is on screen.
    connect(layout, &QAbstractTextDocumentLayout::updateBlock, this, [this] {
        shown_ = {};
        editedFrom_ = INT_MAX;
        editedAcrossParagraphs_ = false;
    });
}

void ChangedLinesRepaint::edited(int from, int added) {
    const QTextDocument *document = field_->document();
    if (document->findBlock(from) != document->findBlock(from + added))
        editedAcrossParagraphs_ = true;
    editedFrom_ = std::min(editedFrom_, from);
}

void ChangedLinesRepaint::layoutChanged() {
    const int from = std::exchange(editedFrom_, INT_MAX);
    const bool acrossParagraphs = std::exchange(editedAcrossParagraphs_, false);
    const QTextBlock block = field_->document()->findBlock(from == INT_MAX ? 0 : from);
    if (from == INT_MAX || acrossParagraphs || !block.isValid()) {
        shown_ = {};
        field_->viewport()->update();
        return;
    }
    // The paragraph is laid out now rather than when it is painted: the same work, done once.
    const Paragraph now = describe(block);
    const bool preedit = !block.layout()->preeditAreaText().isEmpty();
    const bool known =
        !preedit && shown_.blockNumber == now.blockNumber && shown_.blockCount == now.blockCount;
    if (known)
        repaintFrom(block, firstChangedLine(block, now, from));
    else
        field_->viewport()->update();
    shown_ = preedit ? Paragraph{} : now;
}

ChangedLinesRepaint::Paragraph ChangedLinesRepaint::describe(const QTextBlock &block) const {
    field_->document()->documentLayout()->blockBoundingRect(block);
    Paragraph paragraph;
    paragraph.blockNumber = block.blockNumber();
    paragraph.blockCount = field_->document()->blockCount();
    const QTextLayout *layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        paragraph.lines.append({line.textStart(), line.textLength(), line.y(), line.height(),
                                line.naturalTextWidth()});
    }
    paragraph.formats = layout->formats();
    return paragraph;
}

int ChangedLinesRepaint::firstChangedLine(const QTextBlock &block, const Paragraph &now,
                                          int editedFrom) const {
    // The first position in the paragraph whose text or format may look different now.
    int changedFrom = std::max(0, editedFrom - block.position());
    const qsizetype formats = std::min(shown_.formats.size(), now.formats.size());
    qsizetype same = 0;
    while (same < formats && shown_.formats[same] == now.formats[same])
        ++same;
    if (same < shown_.formats.size())
        changedFrom = std::min(changedFrom, shown_.formats[same].start);
    if (same < now.formats.size())
        changedFrom = std::min(changedFrom, now.formats[same].start);
    int line = 0;
    while (line < now.lines.size() && line < shown_.lines.size() &&
           now.lines[line] == shown_.lines[line] &&
           now.lines[line].start + now.lines[line].length <= changedFrom)
        ++line;
    // Nothing changed within the lines there are now, but lines went away: their place too.
    if (line == now.lines.size() && now.lines.size() != shown_.lines.size())
        line = std::max(0, int(now.lines.size()) - 1);
    return line;
}

void ChangedLinesRepaint::repaintFrom(const QTextBlock &block, int line) {
    const QTextLayout *layout = block.layout();
    if (line >= layout->lineCount())
        return;
    // Measured from the paragraph's start: a position where a line wraps could also be read as
    // the end of the line before.
    const QRect start = field_->cursorRect(QTextCursor(block));
    const qreal below = layout->lineAt(line).y() - layout->lineAt(0).y();
    const int top = std::max(0, int(start.top() + below));
    QWidget *viewport = field_->viewport();
    viewport->update(0, top, viewport->width(), viewport->height() - top);
}
