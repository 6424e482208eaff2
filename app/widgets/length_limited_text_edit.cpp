#include "widgets/length_limited_text_edit.h"

#include <QTextBlock>
#include <QTextCursor>

LengthLimitedTextEdit::LengthLimitedTextEdit(int maxLength, QWidget *parent)
    : QPlainTextEdit(parent)
    , maxLength_(maxLength) {
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        if (!cutting_ && added > 0)
            cutPastLimit(position, added);
    });
}

int LengthLimitedTextEdit::length() const {
    // Every block but the last ends in a separator that counts as one unit of the text.
    return document()->characterCount() - 1;
}

void LengthLimitedTextEdit::cutPastLimit(int position, int added) {
    const int excess = length() - maxLength_;
    if (excess <= 0)
        return;
    // Typing, a paste and an input method's commit all leave the caret at the end of what they
    // put in; the change they report may span the whole block around it.
    const int caret = textCursor().position();
    const int changeEnd = std::min(position + added, length());
    const int end = caret > position && caret <= changeEnd ? caret : changeEnd;
    int keepEnd = std::max(position, end - excess);
    // Never keep half of a surrogate pair at the cut.
    if (keepEnd > position && document()->characterAt(keepEnd - 1).isHighSurrogate())
        --keepEnd;
    cutting_ = true;
    QTextCursor cursor(document());
    cursor.setPosition(keepEnd);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.joinPreviousEditBlock();
    cursor.removeSelectedText();
    cursor.endEditBlock();
    cutting_ = false;
}
