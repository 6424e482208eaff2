/*
 * Turns HTML into editor operations: styled runs of text, and "\n" operations that end a line and
 * carry its heading and list attributes. The scanner's tokens drive a stack of open elements, each
 * holding the style resolved from its parent and its own declarations; text takes the style on
 * top. Blocks decide where lines end, and a few flags remember what the current line holds, so
 * that nested blocks add no empty lines and white space collapses across tokens. A line's
 * attributes are read from the stack when it ends, so lines are ended before elements are pushed
 * or popped. The result is returned whole or handed to a sink in batches.
 */
#include "features/phrases_page/editor/editor_html_reader.h"

#include "features/phrases_page/editor/editor_text_format.h"
#include "features/phrases_page/editor/html_css.h"
#include "features/phrases_page/editor/html_scanner.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

using html_css::Colour;
using html_css::Declarations;
using html_css::WhiteSpace;

namespace {

// Bits combined in TagInfo::flags. Elements such as "td", "tr" and "body" are blocks without
// closesParagraph, so their start tags leave an open "p" to the other rules.
enum TagFlag : quint16 {
    block = 1,           // ends the line before and after it
    paragraph = 2,       // an empty one is still a line
    closesParagraph = 4, // its start tag ends an open "p"
    voidTag = 8,         // has no content and no end tag
    rawText = 16,        // its content is not HTML and shows nothing (style sheets are read)
    headContent = 32,    // may stand in the head
    scopeBoundary = 64,  // a search for an open element to close does not look past it
};

// Names just the elements that some step singles out; for the rest, "other" is enough, as their
// flags and default styles say everything. "h1" to "h6" share heading and differ in headingLevel,
// and "listing" is read as pre.
enum class Tag : quint8 {
    other,
    p,
    li,
    ul,
    ol,
    dl,
    dt,
    dd,
    table,
    tr,
    td,
    th,
    caption,
    heading,
    br,
    pre,
    font,
    style,
    head,
    body,
};

// The table fills this by position, so the order of the fields matters: "th" passes 0 for
// headingLevel to reach bold.
struct TagInfo {
    std::u16string_view name;
    Tag tag;
    quint16 flags;
    int headingLevel = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

constexpr quint16 blockTag = block | closesParagraph;
constexpr quint16 raw = rawText | headContent;

// Sorted by name.
constexpr std::array tagTable = {
    TagInfo{u"address", Tag::other, blockTag, 0, false, true},
    TagInfo{u"area", Tag::other, voidTag},
    TagInfo{u"article", Tag::other, blockTag},
    TagInfo{u"aside", Tag::other, blockTag},
    TagInfo{u"b", Tag::other, 0, 0, true},
    TagInfo{u"base", Tag::other, voidTag | headContent},
    TagInfo{u"basefont", Tag::other, voidTag | headContent},
    TagInfo{u"blockquote", Tag::other, blockTag},
    TagInfo{u"body", Tag::body, block},
    TagInfo{u"br", Tag::br, voidTag},
    TagInfo{u"button", Tag::other, scopeBoundary},
    TagInfo{u"caption", Tag::caption, block | scopeBoundary},
    TagInfo{u"center", Tag::other, blockTag},
    TagInfo{u"cite", Tag::other, 0, 0, false, true},
    TagInfo{u"col", Tag::other, voidTag},
    TagInfo{u"dd", Tag::dd, blockTag | paragraph},
    TagInfo{u"details", Tag::other, blockTag},
    TagInfo{u"dfn", Tag::other, 0, 0, false, true},
    TagInfo{u"div", Tag::other, blockTag},
    TagInfo{u"dl", Tag::dl, blockTag},
    TagInfo{u"dt", Tag::dt, blockTag | paragraph},
    TagInfo{u"em", Tag::other, 0, 0, false, true},
    TagInfo{u"embed", Tag::other, voidTag},
    TagInfo{u"fieldset", Tag::other, blockTag},
    TagInfo{u"figcaption", Tag::other, blockTag},
    TagInfo{u"figure", Tag::other, blockTag},
    TagInfo{u"font", Tag::font, 0},
    TagInfo{u"footer", Tag::other, blockTag},
    TagInfo{u"form", Tag::other, blockTag},
    TagInfo{u"h1", Tag::heading, blockTag | paragraph, 1, true},
    TagInfo{u"h2", Tag::heading, blockTag | paragraph, 2, true},
    TagInfo{u"h3", Tag::heading, blockTag | paragraph, 3, true},
    TagInfo{u"h4", Tag::heading, blockTag | paragraph, 4, true},
    TagInfo{u"h5", Tag::heading, blockTag | paragraph, 5, true},
    TagInfo{u"h6", Tag::heading, blockTag | paragraph, 6, true},
    TagInfo{u"head", Tag::head, headContent},
    TagInfo{u"header", Tag::other, blockTag},
    TagInfo{u"hr", Tag::other, blockTag | voidTag},
    TagInfo{u"html", Tag::other, block | scopeBoundary},
    TagInfo{u"i", Tag::other, 0, 0, false, true},
    TagInfo{u"iframe", Tag::other, raw},
    TagInfo{u"img", Tag::other, voidTag},
    TagInfo{u"input", Tag::other, voidTag},
    TagInfo{u"ins", Tag::other, 0, 0, false, false, true},
    TagInfo{u"li", Tag::li, blockTag | paragraph},
    TagInfo{u"link", Tag::other, voidTag | headContent},
    TagInfo{u"listing", Tag::pre, blockTag | paragraph},
    TagInfo{u"main", Tag::other, blockTag},
    TagInfo{u"math", Tag::other, rawText},
    TagInfo{u"meta", Tag::other, voidTag | headContent},
    TagInfo{u"nav", Tag::other, blockTag},
    TagInfo{u"noembed", Tag::other, raw},
    TagInfo{u"noframes", Tag::other, raw},
    TagInfo{u"noscript", Tag::other, raw},
    TagInfo{u"object", Tag::other, scopeBoundary},
    TagInfo{u"ol", Tag::ol, blockTag},
    TagInfo{u"p", Tag::p, blockTag | paragraph},
    TagInfo{u"param", Tag::other, voidTag},
    TagInfo{u"pre", Tag::pre, blockTag | paragraph},
    TagInfo{u"script", Tag::other, raw},
    TagInfo{u"section", Tag::other, blockTag},
    TagInfo{u"source", Tag::other, voidTag},
    TagInfo{u"strong", Tag::other, 0, 0, true},
    TagInfo{u"style", Tag::style, raw},
    TagInfo{u"summary", Tag::other, blockTag},
    TagInfo{u"svg", Tag::other, rawText},
    TagInfo{u"table", Tag::table, blockTag | scopeBoundary},
    TagInfo{u"td", Tag::td, block | scopeBoundary},
    TagInfo{u"template", Tag::other, raw},
    TagInfo{u"textarea", Tag::other, rawText},
    TagInfo{u"th", Tag::th, block | scopeBoundary, 0, true},
    TagInfo{u"title", Tag::other, raw},
    TagInfo{u"tr", Tag::tr, block},
    TagInfo{u"track", Tag::other, voidTag},
    TagInfo{u"u", Tag::other, 0, 0, false, false, true},
    TagInfo{u"ul", Tag::ul, blockTag},
    TagInfo{u"var", Tag::other, 0, 0, false, true},
    TagInfo{u"wbr", Tag::other, voidTag},
    TagInfo{u"xml", Tag::other, raw},
    TagInfo{u"xmp", Tag::other, rawText},
};

// Deeper nesting than this is not followed (the extra elements' styles are ignored), so that
// pathological HTML cannot make the reading slow.
constexpr qsizetype maxDepth = 512;

// The lower-case name, at most 15 units long (longer names are no element the table knows).
struct LowerName {
    // Left uninitialised: only the first `size` units may be read, which is what view() covers.
    char16_t units[16];
    qsizetype size = 0;
    std::u16string_view view() const { return {units, std::size_t(size)}; }
};

// Folds A to Z and nothing else. A name of 16 units or more comes back with size 0, which callers
// must treat as "not in the table" and, where they need the name, take it from the token instead.
LowerName lowerName(QStringView name) {
    LowerName out;
    if (name.size() >= 16)
        return out;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        out.units[out.size++] = u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    }
    return out;
}

// Binary search, so the table must stay sorted and the name must already be lower case. The result
// points into the static table; each element has one entry, so two pointers can be compared to
// tell whether two tags name the same element.
const TagInfo *findTag(std::u16string_view name) {
    const auto it =
        std::lower_bound(tagTable.begin(), tagTable.end(), name,
                         [](const TagInfo &a, std::u16string_view b) { return a.name < b; });
    // lower_bound gives the first entry not less than the name, which for an unknown name is
    // merely its neighbour; hence the check for equality.
    return it != tagTable.end() && it->name == name ? &*it : nullptr;
}

// The no-break space is not among these, so it survives collapsing and can hold a line open.
bool isCollapsibleSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The style in force inside an element, with everything inherited already worked in.
struct RunStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Colour color = 0;      // alpha 0: none
    Colour background = 0; // alpha 0: none
    WhiteSpace whiteSpace = WhiteSpace::collapse;

    // Leaves out whiteSpace: it steers how text is read but never reaches the attributes, so runs
    // that differ in it alone can be joined.
    bool sameRun(const RunStyle &other) const {
        return bold == other.bold && italic == other.italic && underline == other.underline &&
               color == other.color && background == other.background;
    }
};

// Keeps the element's own declarations beside the resolved style, because closeAt() must resolve
// the style again when an ancestor is taken out from under it.
struct OpenElement {
    const TagInfo *info; // null for elements the table does not know
    QString name;        // lower case; only for those
    Declarations own;
    RunStyle style;

    bool is(Tag tag) const { return info && info->tag == tag; }
    bool has(quint16 flag) const { return info && (info->flags & flag); }
};

// Drops the alpha and pads to six digits: 0xFF0000FF becomes "#0000FF".
QString hexOf(Colour colour) {
    return QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

// Good for one document: the style sheets, the stack and the line state build up over read() and
// are not reset.
class HtmlReader {
public:
    // Without a sink, read() returns all operations; with one, they go to it in pieces of
    // whole lines and read() returns what the last piece would hold.
    explicit HtmlReader(const EditorOperationSink *sink = nullptr, bool headingsBold = true)
        : sink_(sink)
        , headingsBold_(headingsBold) {}

    QList<EditorOperation> read(QStringView html) {
        HtmlScanner scanner(html);
        for (HtmlScanner::Token token = scanner.next(); token.kind != HtmlScanner::Token::end;
             token = scanner.next()) {
            // The flag lives for exactly one token, so a newline is dropped when it comes directly
            // after the start of a "pre" and not after some element inside it.
            const bool afterPreStart = std::exchange(skipLeadingNewline_, false);
            if (token.kind == HtmlScanner::Token::textToken)
                text(token.text, afterPreStart);
            else if (token.kind == HtmlScanner::Token::startTag)
                startTag(token, scanner);
            else
                endTag(token.name);
        }
        // Elements left open at the end of the input are closed like any others, so their last
        // line gets its attributes. Text outside every block is not ended by this, which is why
        // the line is checked once more afterwards.
        popTo(0);
        if (lineHasContent_)
            endLine();
        return std::move(operations_);
    }

private:
    // ---- elements ----

    void startTag(const HtmlScanner::Token &token, HtmlScanner &scanner) {
        const LowerName lower = lowerName(token.name);
        const TagInfo *info = lower.size > 0 ? findTag(lower.view()) : nullptr;
        const quint16 flags = info ? info->flags : 0;
        // The head is a state and not an element on the stack; it matters to text() alone.
        if (info && info->tag == Tag::head) {
            inHead_ = true;
            return;
        }
        // A tag that cannot stand in the head ends it, so a missing head end tag does no harm.
        // Unknown elements have no flags and end it too.
        if (!(flags & headContent))
            inHead_ = false;
        // The content is taken straight from the scanner before the next token is asked for, so
        // markup inside a script or a style sheet never arrives as tags or text. Nothing is pushed
        // for such an element.
        if (flags & rawText) {
            const QStringView content =
                scanner.rawTextUntilEndTag(QStringView(lower.units, lower.size));
            // Rules are matched when an element starts, so a style sheet affects the elements that
            // come after it.
            if (info->tag == Tag::style)
                sheet_.add(content);
            return;
        }
        if (info && info->tag == Tag::br) {
            lineBreak();
            return;
        }
        // The order counts: elements this tag ends go first, then the line before it ends, and the
        // new element is pushed last. In "<li>one<h2>two" the line "one" is thus a list item
        // without the heading's attribute.
        closeImplied(info);
        if (flags & block)
            startBlock(flags);
        // "hr" gets this far as a block: it ends the current line but leaves nothing on the stack.
        if (flags & voidTag)
            return;
        if (stack_.size() >= maxDepth)
            return;
        OpenElement element{info,
                            info ? QString() : QString::fromUtf16(lower.units, lower.size),
                            ownDeclarations(info, lower, token.attributes),
                            {}};
        // A name too long for LowerName is kept in full, so that endTag(), which compares full
        // lower-case names, can still find it.
        if (!info && lower.size == 0)
            element.name = token.name.toString().toLower();
        element.style = styleOf(currentStyle(), element);
        stack_.append(std::move(element));
        if (info && info->tag == Tag::pre)
            skipLeadingNewline_ = true;
        // Goes through popTo() so that a block still ends its line: "<p/>" yields an empty line
        // just as "<p></p>" does.
        if (token.selfClosing)
            popTo(stack_.size() - 1);
    }

    // Gathers what the element itself asks for, in this order: the defaults of its tag, the colour
    // attribute of "font", the style sheets, then its style attribute. Inherited values are not
    // looked at here; styleOf() adds them.
    Declarations ownDeclarations(const TagInfo *info, const LowerName &lower,
                                 QStringView attributes) const {
        Declarations own;
        if (info) {
            // With headingsBold_ off, "h1" to "h6" lose their default bold, while "b", "strong"
            // and "th" keep theirs.
            if (info->bold && (headingsBold_ || info->tag != Tag::heading))
                own.bold = true;
            if (info->italic)
                own.italic = true;
            if (info->underline)
                own.underline = true;
            if (info->tag == Tag::pre)
                own.whiteSpace = WhiteSpace::preserve;
        }
        QStringView classes;
        QStringView style;
        QStringView fontColour;
        const bool font = info && info->tag == Tag::font;
        forEachHtmlAttribute(attributes, [&](QStringView name, QStringView value) {
            if (isHtmlName(name, QLatin1StringView("style")))
                style = value;
            else if (isHtmlName(name, QLatin1StringView("class")))
                classes = value;
            else if (font && isHtmlName(name, QLatin1StringView("color")))
                fontColour = value;
        });
        if (!fontColour.isEmpty()) {
            const QString value = decodeHtmlEntities(fontColour).trimmed();
            // Old pages leave out the "#" of a hexadecimal colour.
            std::optional<Colour> colour = html_css::parseColour(value);
            // The value is tried as written first, so one of three or six letters that is a colour
            // by itself is not misread. "ff0000" fails that way and is read as "#ff0000".
            if (!colour && (value.size() == 6 || value.size() == 3))
                colour = html_css::parseColour(u'#' + value);
            if (colour)
                own.color = colour;
        }
        if (!sheet_.isEmpty())
            own.merge(sheet_.match(QStringView(lower.units, lower.size), classes));
        // Entities are decoded only when there is an "&", which spares a copy. The decoded string
        // is a temporary that lives to the end of this statement, so no view of it may be kept.
        if (!style.isEmpty())
            own.merge(html_css::parseDeclarations(
                style.contains(u'&') ? QStringView(decodeHtmlEntities(style)) : style));
        return own;
    }

    // Starts from the parent's style and replaces just what the element sets, so an explicit "not
    // bold" inside bold text takes effect while an unset value is inherited.
    static RunStyle styleOf(const RunStyle &parent, const OpenElement &element) {
        RunStyle style = parent;
        const Declarations &own = element.own;
        if (own.bold)
            style.bold = *own.bold;
        if (own.italic)
            style.italic = *own.italic;
        if (own.underline)
            style.underline = *own.underline;
        if (own.color)
            style.color = *own.color;
        // The background of a block is the block's, not its text's.
        if (own.background && !element.has(block))
            style.background = *own.background;
        if (own.whiteSpace)
            style.whiteSpace = *own.whiteSpace;
        return style;
    }

    RunStyle currentStyle() const { return stack_.isEmpty() ? RunStyle() : stack_.last().style; }

    // The start tags that end open elements: a new paragraph ends the open one, a list item
    // the open item, a cell the open cell, and so on.
    void closeImplied(const TagInfo *info) {
        if (!info)
            return;
        // Looks from the innermost element outwards and closes the first match with everything
        // inside it. The match is tested before the stop, since a cell is both a match and a scope
        // boundary.
        const auto closeOpen = [this](auto matches, auto stops) {
            for (qsizetype i = stack_.size() - 1; i >= 0; --i) {
                if (matches(stack_[i])) {
                    popTo(i);
                    return;
                }
                if (stops(stack_[i]))
                    return;
            }
        };
        const auto listStops = [](const OpenElement &e) {
            return e.is(Tag::ul) || e.is(Tag::ol) || e.has(scopeBoundary);
        };
        switch (info->tag) {
        case Tag::li:
            // The stop at the list keeps nesting intact: in "<ul><li>a<ul><li>b<li>c" the third
            // item ends "b" and not the outer item "a".
            closeOpen([](const OpenElement &e) { return e.is(Tag::li); }, listStops);
            break;
        case Tag::dt:
        case Tag::dd:
            closeOpen([](const OpenElement &e) { return e.is(Tag::dt) || e.is(Tag::dd); },
                      [](const OpenElement &e) { return e.is(Tag::dl) || e.has(scopeBoundary); });
            break;
        case Tag::tr:
            // Stops at the table, so a row of a nested table does not end the row around it.
            // Closing a row also closes the cell still open in it.
            closeOpen([](const OpenElement &e) { return e.is(Tag::tr); },
                      [](const OpenElement &e) { return e.is(Tag::table); });
            break;
        case Tag::td:
        case Tag::th:
            closeOpen([](const OpenElement &e) { return e.is(Tag::td) || e.is(Tag::th); },
                      [](const OpenElement &e) { return e.is(Tag::tr) || e.is(Tag::table); });
            break;
        case Tag::heading:
            // A heading ends another one only when that is the innermost element: "<h1>a<h2>b"
            // closes the first, "<h1><b>a<h2>b" does not.
            if (!stack_.isEmpty() && stack_.last().is(Tag::heading))
                popTo(stack_.size() - 1);
            break;
        default:
            break;
        }
        // The scope boundary protects a paragraph outside a table from one that starts within a
        // cell.
        if (info->flags & closesParagraph)
            closeOpen([](const OpenElement &e) { return e.is(Tag::p); },
                      [](const OpenElement &e) { return e.has(scopeBoundary); });
    }

    void endTag(QStringView name) {
        const LowerName lower = lowerName(name);
        const TagInfo *info = lower.size > 0 ? findTag(lower.view()) : nullptr;
        if (info && info->tag == Tag::head) {
            inHead_ = false;
            return;
        }
        // A stray "</br>" counts as a line break, as browsers treat it.
        if (info && info->tag == Tag::br) {
            lineBreak();
            return;
        }
        const QString otherName = info ? QString() : name.toString().toLower();
        const auto matches = [&](const OpenElement &e) {
            // Known elements are compared by table entry and not by Tag, so "</h2>" does not close
            // an "h1".
            return info ? e.info == info : (!e.info && e.name == otherName);
        };
        // An end tag that finds no open element before the search stops is ignored.
        for (qsizetype i = stack_.size() - 1; i >= 0; --i) {
            if (matches(stack_[i])) {
                closeAt(i);
                return;
            }
            if (stopsSearch(info, stack_[i]))
                return;
        }
    }

    // A table's end looks through everything, a cell's no further than its table, any other
    // end no further than the cell it stands in.
    static bool stopsSearch(const TagInfo *closing, const OpenElement &open) {
        if (closing && closing->tag == Tag::table)
            return false;
        if (closing && (closing->tag == Tag::td || closing->tag == Tag::th ||
                        closing->tag == Tag::tr || closing->tag == Tag::caption))
            return open.is(Tag::table);
        // So a surplus "</div>" inside a cell cannot close a "div" that surrounds the table.
        return open.has(scopeBoundary);
    }

    // Ends the element at `index`. A block ends with everything inside it; an inline element
    // inside which a block has begun ends alone, and what follows loses its style.
    void closeAt(qsizetype index) {
        if (stack_[index].has(block)) {
            popTo(index);
            return;
        }
        // In "<b>one<p>two</b>three</p>" the "b" is removed alone: the paragraph stays open, its
        // line goes on, and "three" is no longer bold.
        bool blockInside = false;
        for (qsizetype i = index + 1; i < stack_.size(); ++i)
            blockInside = blockInside || stack_[i].has(block);
        if (!blockInside) {
            popTo(index);
            return;
        }
        // Every element above the removed one inherited through it, so their styles are resolved
        // again from the bottom up, each from the one now below it.
        stack_.remove(index);
        for (qsizetype i = index; i < stack_.size(); ++i)
            stack_[i].style = styleOf(i == 0 ? RunStyle() : stack_[i - 1].style, stack_[i]);
    }

    // Leaves `index` elements on the stack. The block's line must end before the element is
    // removed, because lineAttributes() reads the heading and list from the stack.
    void popTo(qsizetype index) {
        while (stack_.size() > index) {
            if (stack_.last().has(block))
                endBlock();
            stack_.removeLast();
        }
    }

    // ---- lines ----

    void startBlock(quint16 flags) {
        // A line without content is not ended here, so "<div><div>x" starts one line and not two.
        // For "<li><p>x</p></li>" the first line end clears paragraphOpen_, and closing the item
        // then adds no second line.
        if (lineHasContent_)
            endLine();
        if (flags & paragraph)
            paragraphOpen_ = true;
    }

    void endBlock() {
        if (lineHasContent_ || paragraphOpen_)
            endLine();
    }

    void endLine() {
        // A break directly before the end of a block is not a line of its own: "<p>a<br></p>"
        // gives "a" and the line end, while "<p>a<br><br></p>" keeps one break and so shows an
        // empty line after "a". The last operation is sure to be the run holding the break, since
        // batches leave at line ends alone.
        if (lineEndsWithBreak_) {
            EditorOperation &last = operations_.last();
            last.text.chop(1);
            // "<p><br></p>" leaves an empty run, which is dropped so that just the line end
            // remains.
            if (last.text.isEmpty()) {
                operations_.removeLast();
                lastIsRun_ = false;
            }
        }
        operations_.append({QStringLiteral("\n"), QVariant(), lineAttributes()});
        // Keeps the next text from being joined to the line end, and from reaching for a last
        // operation after a batch has been handed over.
        lastIsRun_ = false;
        lineHasContent_ = false;
        lineEndsWithBreak_ = false;
        paragraphOpen_ = false;
        // A space still held at the end of a line is dropped here, which is how trailing white
        // space goes.
        pendingSpace_ = false;
        atLineStart_ = true;
        // Ended lines never change again.
        if (sink_ && operations_.size() >= sinkBatchOperations)
            (*sink_)(std::exchange(operations_, {}));
    }

    // Walks from the innermost element outwards, so the innermost heading counts. A list counts
    // only around an item: text directly in a "ul" gets no list attribute.
    QVariantMap lineAttributes() const {
        QVariantMap attributes;
        bool inItem = false;
        for (qsizetype i = stack_.size() - 1; i >= 0; --i) {
            const OpenElement &e = stack_[i];
            if (e.is(Tag::heading) && !attributes.contains(editor_text_format::header))
                attributes.insert(editor_text_format::header, e.info->headingLevel);
            if (e.is(Tag::li))
                inItem = true;
            if (inItem && (e.is(Tag::ul) || e.is(Tag::ol))) {
                attributes.insert(QStringLiteral("list"), e.is(Tag::ol) ? QStringLiteral("ordered")
                                                                        : QStringLiteral("bullet"));
                inItem = false;
            }
        }
        // An item with no list around it is shown as a bulleted one.
        if (inItem)
            attributes.insert(QStringLiteral("list"), QStringLiteral("bullet"));
        return attributes;
    }

    // The break goes into the run as "\n" with the style of the text. It counts as content, so a
    // "<br>" outside any block still makes a line, and spaces on both sides of it are dropped.
    void lineBreak() {
        pendingSpace_ = false;
        emitRun(QStringView(u"\n"), currentStyle());
        lineHasContent_ = true;
        lineEndsWithBreak_ = true;
        atLineStart_ = true;
    }

    // ---- text ----

    void text(QStringView raw, bool afterPreStart) {
        // White space between the tags of the head is no content; any other text means that the
        // body has begun.
        if (inHead_) {
            if (raw.trimmed().isEmpty())
                return;
            inHead_ = false;
        }
        QString decoded = decodeHtmlEntities(raw);
        // Removed after decoding, so that characters the decoding yields are covered too. Qt's
        // text documents use the object replacement character to mark an embedded object, so it
        // must not come in as plain text.
        decoded.remove(QChar(0));
        decoded.remove(QChar::ObjectReplacementCharacter);
        QStringView view(decoded);
        const RunStyle style = currentStyle();
        if (style.whiteSpace == WhiteSpace::collapse) {
            collapsedText(view, style);
            return;
        }
        // A newline straight after the start of a "pre" is not part of its text; "\r\n" is tested
        // first, as it counts as one.
        if (afterPreStart && view.startsWith(u"\r\n"))
            view = view.sliced(2);
        else if (afterPreStart && (view.startsWith(u'\n') || view.startsWith(u'\r')))
            view = view.sliced(1);
        qsizetype from = 0;
        // Runs one step past the end so that the piece after the last newline is put out as well:
        // "a\nb" gives "a", a break, "b".
        for (qsizetype i = 0; i <= view.size(); ++i) {
            if (i < view.size() && view[i] != u'\n' && view[i] != u'\r')
                continue;
            const QStringView piece = view.sliced(from, i - from);
            // The remaining mode keeps line breaks but collapses the spaces between them.
            if (style.whiteSpace == WhiteSpace::preserve)
                emitText(piece, style);
            else
                collapsedText(piece, style);
            if (i == view.size())
                break;
            // Skips to the "\n" of a pair, so that "\r\n" makes one break.
            if (view[i] == u'\r' && i + 1 < view.size() && view[i + 1] == u'\n')
                ++i;
            lineBreak();
            from = i + 1;
        }
    }

    // White space collapses into one space; spaces at the start and the end of a line go.
    void collapsedText(QStringView text, const RunStyle &style) {
        QString words;
        words.reserve(text.size());
        bool space = false;
        for (QChar c : text) {
            if (isCollapsibleSpace(c)) {
                space = true;
                continue;
            }
            if (space) {
                space = false;
                // Inside the piece a space can be written at once. A leading one depends on what
                // earlier tokens left on the line, so holdSpace() decides about it.
                if (!words.isEmpty())
                    words += u' ';
                else
                    holdSpace(style);
            }
            words += c;
        }
        // The words must go out before the trailing space is held, or that space would be written
        // in front of them.
        emitText(words, style);
        if (space)
            holdSpace(style);
    }

    // Holds a space until more text follows on the line. In "a <b> b</b>" the first space is held
    // unstyled, the second is ignored, and the result is "a " followed by a bold "b".
    void holdSpace(const RunStyle &style) {
        if (atLineStart_ || pendingSpace_)
            return;
        pendingSpace_ = true;
        pendingSpaceStyle_ = style;
    }

    void emitText(QStringView text, const RunStyle &style) {
        // An empty piece must leave a held space waiting for the text that really follows.
        if (text.isEmpty())
            return;
        if (pendingSpace_) {
            pendingSpace_ = false;
            emitRun(QStringView(u" "), pendingSpaceStyle_);
        }
        emitRun(text, style);
        lineHasContent_ = true;
        lineEndsWithBreak_ = false;
        atLineStart_ = false;
    }

    // Joins text to the previous run when both look the same, so tags that change nothing visible
    // do not split it. lastIsRun_ guarantees that the last operation exists and is a run.
    void emitRun(QStringView text, const RunStyle &style) {
        if (lastIsRun_ && lastRunStyle_.sameRun(style)) {
            operations_.last().text += text;
            return;
        }
        operations_.append({text.toString(), QVariant(), attributesOf(style)});
        lastIsRun_ = true;
        lastRunStyle_ = style;
    }

    // Builds the attributes once per distinct style and reuses them, which saves work on HTML with
    // thousands of small runs. The flags pack into a number: bold and underline give 1 + 4 = 5.
    QVariantMap attributesOf(const RunStyle &style) {
        const quint64 colours = (quint64(style.color) << 32) | style.background;
        const int flags = (style.bold ? 1 : 0) | (style.italic ? 2 : 0) | (style.underline ? 4 : 0);
        const auto key = std::make_pair(colours, flags);
        const auto cached = attributeMaps_.constFind(key);
        if (cached != attributeMaps_.cend())
            return *cached;
        using namespace editor_text_format;
        QVariantMap attributes;
        if (style.bold)
            attributes.insert(bold, true);
        if (style.italic)
            attributes.insert(italic, true);
        if (style.underline)
            attributes.insert(underline, true);
        if (qAlpha(style.color) != 0)
            attributes.insert(color, hexOf(style.color));
        if (qAlpha(style.background) != 0)
            attributes.insert(background, hexOf(style.background));
        attributeMaps_.insert(key, attributes);
        return attributes;
    }

    // A threshold tested at line ends, so a batch may exceed it when a line has many runs, but
    // never cuts a line.
    static constexpr qsizetype sinkBatchOperations = 2048;

    // Not owned; it must outlive read(). Null means that all operations are collected and
    // returned.
    const EditorOperationSink *sink_;
    const bool headingsBold_;
    QList<EditorOperation> operations_;
    QList<OpenElement> stack_;
    html_css::StyleSheet sheet_;
    QHash<std::pair<quint64, int>, QVariantMap> attributeMaps_;
    RunStyle lastRunStyle_;
    RunStyle pendingSpaceStyle_;
    bool lastIsRun_ = false;
    bool lineHasContent_ = false;
    bool lineEndsWithBreak_ = false;
    // Set by a paragraph-like start tag until a line ends; it is what makes an empty "<p></p>" or
    // "<li></li>" a line.
    bool paragraphOpen_ = false;
    bool pendingSpace_ = false;
    // True when nothing but dropped spaces has come since the last line end or break.
    bool atLineStart_ = true;
    bool inHead_ = false;
    bool skipLeadingNewline_ = false;
};

} // namespace

QList<EditorOperation> htmlToEditorOperations(const QString &html) {
    return HtmlReader().read(html);
}

// Accepts any letter case and answers from the reader's own table, so other code agrees with it on
// which contents to skip, such as those of "script", "style", "svg" and "textarea".
bool isRawTextHtmlElement(QStringView name) {
    const LowerName lower = lowerName(name);
    const TagInfo *info = lower.size > 0 ? findTag(lower.view()) : nullptr;
    return info && (info->flags & rawText);
}

// Reads headings without their default bold: "<h1>x</h1>" gets its heading level, and bold only if
// the HTML asks for it in another way.
QList<EditorOperation> editorCopyHtmlToEditorOperations(const QString &html) {
    return HtmlReader(nullptr, false).read(html);
}

// The sink is called on the caller's thread while the HTML is read, with operations in document
// order. The last piece also ends with a whole line and is left out when empty, so the sink never
// sees an empty list.
void readHtmlToEditorOperations(QStringView html, const EditorOperationSink &sink) {
    QList<EditorOperation> rest = HtmlReader(&sink).read(html);
    if (!rest.isEmpty())
        sink(std::move(rest));
}
