/*
 * Cuts long HTML into pieces that can each be read alone. A first scan finds the body tag, and the
 * text up to its end is repeated in front of each piece. A second scan counts open containers and
 * inline tags and cuts only after a block end where both counts are zero. When no cut is possible,
 * the whole input comes back as one piece.
 */
#include "features/phrases_page/editor/html_chunks.h"

#include <QSet>

namespace {

const QSet<QString> &containerTags() {
    static const QSet<QString> names = {"ul", "ol",  "table",  "div",  "blockquote",
                                        "dl", "pre", "center", "form", "section"};
    return names;
}

const QSet<QString> &inlineTags() {
    static const QSet<QString> names = {"b", "strong", "i",   "em",  "u",     "font", "span", "a",
                                        "s", "strike", "sub", "sup", "small", "big",  "code"};
    return names;
}

const QSet<QString> &blockEnds() {
    static const QSet<QString> names = {"p",  "h1", "h2",    "h3",  "h4",         "h5", "h6",
                                        "ul", "ol", "table", "div", "blockquote", "pre"};
    return names;
}

struct Tag {
    QString name; // lower case; empty for comments and declarations
    bool closing = false;
    qsizetype end = 0; // position after the tag
};

// The tag that begins at `start` (a "<"), or an end of -1 when it never closes.
Tag readTag(const QString &html, qsizetype start) {
    Tag tag;
    // Comments are searched for their own end mark, so tags written inside them are not counted.
    // The name stays empty, which makes the second scan skip them.
    if (QStringView(html).sliced(start).startsWith(u"<!--")) {
        const qsizetype close = html.indexOf(QStringLiteral("-->"), start + 4);
        tag.end = close < 0 ? -1 : close + 3;
        return tag;
    }
    const qsizetype close = html.indexOf(u'>', start + 1);
    tag.end = close < 0 ? -1 : close + 1;
    qsizetype at = start + 1;
    if (at < html.size() && html[at] == u'/') {
        tag.closing = true;
        ++at;
    }
    const qsizetype nameStart = at;
    const qsizetype limit = close < 0 ? html.size() : close;
    while (at < limit && (html[at].isLetterOrNumber()))
        ++at;
    // "</DIV>" gives "div" with closing set; "<!DOCTYPE html>" gives an empty name because "!"
    // stops the loop at once.
    tag.name = html.sliced(nameStart, at - nameStart).toLower();
    return tag;
}

} // namespace

QStringList splitHtmlIntoChunks(const QString &html, qsizetype targetUnits) {
    if (html.size() <= targetUnits * 2)
        return {html};
    // The head and the body's opening tag begin every piece.
    qsizetype bodyStart = -1;
    for (qsizetype at = html.indexOf(u'<'); at >= 0; at = html.indexOf(u'<', at + 1)) {
        const Tag tag = readTag(html, at);
        if (tag.end < 0)
            return {html};
        if (tag.name == u"body" && !tag.closing) {
            bodyStart = tag.end;
            break;
        }
        // The loop resumes one past this position, so stepping back by one keeps a tag that
        // follows directly, as in "<head><body>".
        at = tag.end - 1;
    }
    if (bodyStart < 0) {
        // A bare fragment (the office clipboard's) is all body, unless a head would be lost.
        if (html.contains(QStringLiteral("<head"), Qt::CaseInsensitive) ||
            html.contains(QStringLiteral("<style"), Qt::CaseInsensitive))
            return {html};
        bodyStart = 0;
    }
    const QString prefix = html.first(bodyStart);
    // A fragment has no opening body tag in its prefix, so nothing needs closing.
    const QString suffix = bodyStart > 0 ? QStringLiteral("</body></html>") : QString();

    QStringList chunks;
    qsizetype chunkStart = bodyStart;
    int containers = 0;
    int inlines = 0;
    for (qsizetype at = html.indexOf(u'<', bodyStart); at >= 0; at = html.indexOf(u'<', at)) {
        const Tag tag = readTag(html, at);
        // The unfinished rest is not lost: it stays in the last piece, which starts at chunkStart.
        if (tag.end < 0)
            break;
        at = tag.end;
        if (tag.name.isEmpty())
            continue;
        if (containerTags().contains(tag.name))
            containers = std::max(0, containers + (tag.closing ? -1 : 1));
        else if (inlineTags().contains(tag.name))
            inlines = std::max(0, inlines + (tag.closing ? -1 : 1));
        // The counts already include this tag, so the end of an outermost div can be a cut. With a
        // target of 1000, a piece needs at least 1000 units and must leave at least 500 for the
        // rest.
        if (tag.closing && containers == 0 && inlines == 0 && blockEnds().contains(tag.name) &&
            tag.end - chunkStart >= targetUnits && html.size() - tag.end >= targetUnits / 2) {
            chunks.append(prefix + html.sliced(chunkStart, tag.end - chunkStart) + suffix);
            chunkStart = tag.end;
        }
    }
    if (chunks.isEmpty())
        return {html};
    // The last piece runs to the end of the input and brings its own closing tags, so it gets no
    // suffix.
    chunks.append(prefix + html.sliced(chunkStart));
    return chunks;
}
