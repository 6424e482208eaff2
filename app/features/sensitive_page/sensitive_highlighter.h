#pragma once

#include "features/sensitive_page/sensitive_hit_matcher.h"

#include <QSyntaxHighlighter>

// Marks the hit words of the last check in the text being edited: red, underlined in red, on
// a light red background. The text itself stays plain, so typed markup is never read.
class SensitiveHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit SensitiveHighlighter(QTextDocument *document);

    void setWords(const QStringList &words);

protected:
    void highlightBlock(const QString &text) override;

private:
    QStringList words_;
    SensitiveHitMatcher matcher_;
};
