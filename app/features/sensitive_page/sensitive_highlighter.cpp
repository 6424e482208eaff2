/*
 * Marks hit words in a document: a new word list builds a new matcher and rehighlights, and Qt
 * calls highlightBlock for each block needing it.
 */
#include "features/sensitive_page/sensitive_highlighter.h"

SensitiveHighlighter::SensitiveHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document) {}

void SensitiveHighlighter::setWords(const QStringList &words) {
    // The view passes the list on every render; this avoids needless full rehighlights.
    if (words == words_)
        return;
    words_ = words;
    matcher_ = SensitiveHitMatcher(words);
    rehighlight();
}

void SensitiveHighlighter::highlightBlock(const QString &text) {
    QTextCharFormat marked;
    marked.setForeground(QColor(0xE5, 0x39, 0x35));
    marked.setBackground(QColor(0xFD, 0xEC, 0xEA));
    marked.setFontUnderline(true);
    marked.setUnderlineColor(QColor(0xE5, 0x39, 0x35));
    for (const SensitiveHitMatcher::Range &range : matcher_.marks(text))
        setFormat(range.start, range.length, marked);
}
