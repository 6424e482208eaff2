#pragma once

#include <QString>
#include <QStringView>

#include <functional>

// Splits HTML into text and tags the way a browser's tokenizer does for what pasted documents
// hold: comments, declarations and processing instructions are skipped, a "<" that begins no
// tag is text, and a tag ends at the first ">" outside a quoted attribute value. It only
// reads the text it is given.
class HtmlScanner {
public:
    struct Token {
        enum Kind { textToken, startTag, endTag, end };
        Kind kind = end;
        QStringView text;       // text: as written, entities not decoded
        QStringView name;       // tags: as written
        QStringView attributes; // start tags: everything between the name and the end
        bool selfClosing = false;
    };

    explicit HtmlScanner(QStringView html)
        : html_(html) {}

    Token next();
    // The text up to the end tag `name` (lower case, found in any case), which is consumed too;
    // the rest of the input when that tag never comes. For elements whose content is not HTML
    // (style sheets, scripts, titles).
    QStringView rawTextUntilEndTag(QStringView lowerName);

private:
    Token readTag(qsizetype start);
    void skipComment(qsizetype start);

    QStringView html_;
    qsizetype position_ = 0;
};

// Calls `visit` with each attribute's name (as written) and value (as written, quotes removed;
// empty for an attribute without a value).
void forEachHtmlAttribute(QStringView attributes,
                          const std::function<void(QStringView, QStringView)> &visit);

// The text with character references ("&amp;", "&#20013;", "&#x4E2D;", "&nbsp;") replaced by
// their characters; unknown names stay as written.
QString decodeHtmlEntities(QStringView text);

// ASCII case-insensitive comparison with a lower-case name.
bool isHtmlName(QStringView text, QLatin1StringView lowerName);
bool isHtmlName(QStringView text, QStringView lowerName);
