/*
 * Turns CSS text into the few values the editor keeps, and works out which rule wins for an
 * element. A declaration block is cut into name and value pairs, and a value that is understood
 * overwrites the field set before it, while an unknown one leaves that field alone. Style sheets
 * go through the same parser, and each accepted selector then stores its values with a rank made
 * of specificity and arrival order. Matching looks up the keys an element can have and picks the
 * highest rank field by field, so one element can take its colour from one rule and its weight
 * from another. Sheets must therefore be added in document order, before the elements they style
 * are matched.
 */
#include "features/phrases_page/editor/html_css.h"

#include "features/phrases_page/editor/html_scanner.h"

#include <algorithm>
#include <cmath>

namespace html_css {

namespace {

bool isCssSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The mark is only cut off and gives no precedence: "red !important" becomes "red" and competes
// like a plain "red". Any other text after the last "!" stays in the value.
QStringView withoutImportant(QStringView value) {
    value = value.trimmed();
    const qsizetype bang = value.lastIndexOf(u'!');
    if (bang >= 0 && isHtmlName(value.sliced(bang + 1).trimmed(), QLatin1StringView("important")))
        value = value.first(bang).trimmed();
    return value;
}

// The value split at white space outside parentheses and quotes.
QList<QStringView> tokens(QStringView value) {
    // The results are views into `value`, so they are valid only as long as the text behind it.
    QList<QStringView> result;
    qsizetype start = -1;
    int depth = 0;
    QChar quote;
    // Runs one step past the end with a made-up space, so that a last token with no white space
    // after it is still appended.
    for (qsizetype i = 0; i <= value.size(); ++i) {
        const QChar c = i < value.size() ? value[i] : QChar(u' ');
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            depth = std::max(0, depth - 1);
        // White space inside parentheses does not cut: "url(a b) red" gives "url(a b)" and "red".
        if (isCssSpace(c) && depth == 0) {
            if (start >= 0)
                result.append(value.sliced(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return result;
}

// None means "not a weight", which callers must keep apart from false: false overrides an earlier
// bold, none leaves it as it was. "bolder" and "lighter" are answered without looking at the
// parent's weight.
std::optional<bool> weightIsBold(QStringView value) {
    if (isHtmlName(value, QLatin1StringView("bold")) ||
        isHtmlName(value, QLatin1StringView("bolder")))
        return true;
    if (isHtmlName(value, QLatin1StringView("normal")) ||
        isHtmlName(value, QLatin1StringView("lighter")))
        return false;
    bool ok = false;
    const int weight = value.toInt(&ok);
    if (!ok || weight < 1 || weight > 1000)
        return std::nullopt;
    return weight >= 600;
}

// The value rounded into [0, high], or -1 when it is no number ("nan"). Clamped before it is
// converted: a value beyond the range of int ("1e300") is no int.
int roundedInto(double value, int high) {
    if (std::isnan(value))
        return -1;
    // Adding 0.5 before the cut to int rounds to nearest: 127.5 gives 128. The upper end stays in
    // range, as 255.5 is cut to 255.
    return int(std::clamp(value, 0.0, double(high)) + 0.5);
}

// One colour component, a plain number or a percentage of `scale`, or -1 when it cannot be read.
// With scale 255, "50%" is 127.5 and gives 128, and "300" is clamped to 255.
int channel(QStringView text, int scale) {
    text = text.trimmed();
    bool ok = false;
    if (text.endsWith(u'%')) {
        const double percent = text.chopped(1).toDouble(&ok);
        return ok ? roundedInto(percent * scale / 100, scale) : -1;
    }
    const double value = text.toDouble(&ok);
    return ok ? roundedInto(value, scale) : -1;
}

std::optional<Colour> rgbFunction(QStringView value) {
    const qsizetype open = value.indexOf(u'(');
    if (open < 0 || !value.endsWith(u')'))
        return std::nullopt;
    const QStringView name = value.first(open).trimmed();
    const bool alpha = isHtmlName(name, QLatin1StringView("rgba"));
    if (!alpha && !isHtmlName(name, QLatin1StringView("rgb")))
        return std::nullopt;
    QStringView inner = value.sliced(open + 1).chopped(1);
    QList<QStringView> parts;
    for (QStringView part : inner.split(u','))
        parts.append(part);
    // Parts are separated by commas only, so "rgb(1 2 3)" is a single part and gives no colour.
    // Three or four parts are accepted under either name; without a fourth the colour is opaque.
    if (parts.size() != 3 && parts.size() != 4)
        return std::nullopt;
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        rgb[i] = channel(parts[i], 255);
        if (rgb[i] < 0)
            return std::nullopt;
    }
    int a = 255;
    if (parts.size() == 4) {
        bool ok = false;
        const QStringView text = parts[3].trimmed();
        // Alpha is a share of 1 or a percentage, unlike the other components: "0.5" and "50%" both
        // give 128.
        const double share =
            text.endsWith(u'%') ? text.chopped(1).toDouble(&ok) / 100 : text.toDouble(&ok);
        a = ok ? roundedInto(share * 255, 255) : -1;
        if (a < 0)
            return std::nullopt;
    }
    return qRgba(rgb[0], rgb[1], rgb[2], a);
}

// The colour of the shorthand; an image address in it is never read.
std::optional<Colour> backgroundShorthand(QStringView value) {
    if (const std::optional<Colour> whole = parseColour(value))
        return whole;
    // The first token that reads as a colour wins. In "url(a.png) no-repeat #FFF" the address ends
    // in ")" but its name is not a colour function, "no-repeat" is no colour name, and "#FFF" is
    // taken.
    for (QStringView token : tokens(value)) {
        if (const std::optional<Colour> colour = parseColour(token))
            return colour;
    }
    return std::nullopt;
}

void applyFontShorthand(Declarations &out, QStringView value) {
    const QList<QStringView> parts = tokens(value);
    if (parts.size() < 2)
        return; // a single word is a keyword ("inherit", "caption"), not a font
    bool bold = false;
    bool italic = false;
    for (QStringView part : parts) {
        bold = bold || weightIsBold(part).value_or(false);
        italic = italic || isHtmlName(part, QLatin1StringView("italic")) ||
                 isHtmlName(part, QLatin1StringView("oblique"));
    }
    // Both fields are set even when no part names them, because the shorthand resets what it
    // leaves out: "12pt Arial" turns off a bold declared earlier in the same block.
    out.bold = bold;
    out.italic = italic;
}

// Writes at most the fields that the property covers. An unknown property or value changes
// nothing, so the earlier declaration stays in force.
void applyDeclaration(Declarations &out, QStringView name, QStringView value) {
    value = withoutImportant(value);
    if (value.isEmpty())
        return;
    if (isHtmlName(name, QLatin1StringView("font-weight"))) {
        if (const std::optional<bool> bold = weightIsBold(value))
            out.bold = bold;
    } else if (isHtmlName(name, QLatin1StringView("font-style"))) {
        if (isHtmlName(value, QLatin1StringView("italic")) ||
            isHtmlName(value, QLatin1StringView("oblique")))
            out.italic = true;
        else if (isHtmlName(value, QLatin1StringView("normal")))
            out.italic = false;
    } else if (isHtmlName(name, QLatin1StringView("text-decoration")) ||
               isHtmlName(name, QLatin1StringView("text-decoration-line"))) {
        // A search inside the value, because the line may come with a style and a colour, as in
        // "underline dotted red".
        if (value.contains(QLatin1StringView("underline"), Qt::CaseInsensitive))
            out.underline = true;
        else if (isHtmlName(value, QLatin1StringView("none")))
            out.underline = false;
    } else if (isHtmlName(name, QLatin1StringView("font"))) {
        applyFontShorthand(out, value);
    } else if (isHtmlName(name, QLatin1StringView("color"))) {
        if (const std::optional<Colour> colour = parseColour(value))
            out.color = colour;
    } else if (isHtmlName(name, QLatin1StringView("background-color")) ||
               isHtmlName(name, QLatin1StringView("mso-highlight"))) {
        if (const std::optional<Colour> colour = parseColour(value))
            out.background = colour;
    } else if (isHtmlName(name, QLatin1StringView("background"))) {
        if (const std::optional<Colour> colour = backgroundShorthand(value))
            out.background = colour;
    } else if (isHtmlName(name, QLatin1StringView("white-space"))) {
        if (isHtmlName(value, QLatin1StringView("normal")) ||
            isHtmlName(value, QLatin1StringView("nowrap")))
            out.whiteSpace = WhiteSpace::collapse;
        else if (isHtmlName(value, QLatin1StringView("pre")) ||
                 isHtmlName(value, QLatin1StringView("pre-wrap")) ||
                 isHtmlName(value, QLatin1StringView("break-spaces")))
            out.whiteSpace = WhiteSpace::preserve;
        else if (isHtmlName(value, QLatin1StringView("pre-line")))
            out.whiteSpace = WhiteSpace::preserveBreaks;
    }
}

// The text without CSS comments and the HTML comment marks that old pages put around sheets.
QString withoutComments(QStringView css) {
    QString out;
    out.reserve(css.size());
    qsizetype at = 0;
    while (at < css.size()) {
        if (css.sliced(at).startsWith(u"/*")) {
            const qsizetype close = css.indexOf(u"*/", at + 2);
            at = close < 0 ? css.size() : close + 2;
            // A space takes the place of the comment, so that the words on both sides of it do not
            // run together. An unclosed comment swallows the rest of the sheet.
            out += u' ';
        } else if (css.sliced(at).startsWith(u"<!--")) {
            // Only the mark itself is dropped; the rules between the two marks are kept.
            at += 4;
        } else if (css.sliced(at).startsWith(u"-->")) {
            at += 3;
        } else {
            out += css[at++];
        }
    }
    return out;
}

// The position after the block that opens at `open` (a "{"), nested blocks included.
qsizetype blockEnd(QStringView css, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open; i < css.size(); ++i) {
        if (css[i] == u'{')
            ++depth;
        else if (css[i] == u'}' && --depth == 0)
            return i + 1;
    }
    return css.size();
}

bool isSimpleName(QStringView name) {
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        // The colon admits tags with a prefix, such as "o:p". Spaces, ">", "#", "[" and a second
        // dot are refused, which is how compound selectors are filtered out.
        if (!(c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':'))
            return false;
    }
    return true;
}

QString selectorKey(QStringView tag, QStringView cssClass) {
    QString key;
    key.reserve(tag.size() + 1 + cssClass.size());
    key += tag;
    // The separator cannot occur in a name that passed isSimpleName, so the tag "p" and the class
    // "p" get different keys.
    key += u'\x1F';
    key += cssClass;
    return key;
}

} // namespace

// Each test asks whether a value is present, not whether it is true: a later "normal" weight holds
// false and still replaces an earlier bold.
void Declarations::merge(const Declarations &later) {
    if (later.bold)
        bold = later.bold;
    if (later.italic)
        italic = later.italic;
    if (later.underline)
        underline = later.underline;
    if (later.color)
        color = later.color;
    if (later.background)
        background = later.background;
    if (later.whiteSpace)
        whiteSpace = later.whiteSpace;
}

bool Declarations::isEmpty() const {
    return !bold && !italic && !underline && !color && !background && !whiteSpace;
}

Declarations parseDeclarations(QStringView css) {
    Declarations out;
    qsizetype start = 0;
    QChar quote;
    int depth = 0;
    for (qsizetype i = 0; i <= css.size(); ++i) {
        // A made-up ";" after the last character closes a declaration that has none of its own.
        const QChar c = i < css.size() ? css[i] : QChar(u';');
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            // With a quote still open at the end, the step falls through so that the last
            // declaration is applied and not lost.
            if (i < css.size())
                continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (c == u'(')
            ++depth;
        else if (c == u')')
            depth = std::max(0, depth - 1);
        // A ";" inside parentheses belongs to the value, as in "url(data:image/png;base64,...)".
        // At the end of the text an open parenthesis no longer holds the cut back.
        if (c != u';' || (depth > 0 && i < css.size()))
            continue;
        const QStringView declaration = css.sliced(start, i - start);
        start = i + 1;
        // The first colon ends the name, and later ones stay in the value. A declaration with no
        // colon or with an empty name is skipped.
        const qsizetype colon = declaration.indexOf(u':');
        if (colon > 0)
            applyDeclaration(out, declaration.first(colon).trimmed(),
                             declaration.sliced(colon + 1));
    }
    return out;
}

std::optional<Colour> parseColour(QStringView value) {
    value = withoutImportant(value);
    if (value.isEmpty())
        return std::nullopt;
    if (value.endsWith(u')'))
        return rgbFunction(value);
    // Hex forms and colour names are left to Qt, which also knows "transparent" and gives it alpha
    // 0. The alpha is kept in the result, so callers can tell it from black.
    const QColor colour = QColor::fromString(value);
    if (!colour.isValid())
        return std::nullopt;
    return colour.rgba();
}

void StyleSheet::add(QStringView sheet) {
    // The views below point into this local copy. Nothing stored outlives it, since the keys are
    // built as new strings and the declarations hold plain values.
    const QString css = withoutComments(sheet);
    const QStringView text(css);
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'{', at);
        if (open < 0)
            break;
        const QStringView selectors = text.sliced(at, open - at).trimmed();
        if (selectors.startsWith(u'@')) {
            // At-rules (@page, @font-face, @media, ...) hold nothing the editor keeps.
            at = blockEnd(text, open);
            continue;
        }
        const qsizetype close = text.indexOf(u'}', open);
        // A rule without its closing brace takes the rest of the sheet, and `at` then lies past
        // the end and stops the loop.
        const qsizetype end = close < 0 ? text.size() : close;
        addRule(selectors, parseDeclarations(text.sliced(open + 1, end - open - 1)));
        at = end + 1;
    }
}

void StyleSheet::addRule(QStringView selectors, const Declarations &declarations) {
    if (declarations.isEmpty())
        return;
    for (QStringView selector : selectors.split(u',')) {
        selector = selector.trimmed();
        QStringView tag;
        QStringView cssClass;
        // "*" leaves both tag and class empty, which is the key that match() looks up for every
        // element.
        if (selector != u"*") {
            const qsizetype dot = selector.indexOf(u'.');
            tag = dot < 0 ? selector : selector.first(dot);
            cssClass = dot < 0 ? QStringView() : selector.sliced(dot + 1);
            // One refused selector drops out alone; the others in its list still get the
            // declarations.
            if ((!tag.isEmpty() && !isSimpleName(tag)) || (dot >= 0 && !isSimpleName(cssClass)))
                continue;
            if (tag.isEmpty() && cssClass.isEmpty())
                continue;
        }
        // A tag counts 1 and a class 10, so "p.x" has 11. Shifted by 40 bits, specificity
        // outweighs the counter below it: an early ".x" ranks above a later "p", and between
        // equals the later one is higher. The counter runs on across sheets. Tags are lowered in
        // case, classes are kept as written.
        const int specificity = (tag.isEmpty() ? 0 : 1) + (cssClass.isEmpty() ? 0 : 10);
        selectors_[selectorKey(tag.toString().toLower(), cssClass)].setAll(
            declarations, (qint64(specificity) << 40) + ruleCount_++);
    }
}

void StyleSheet::mergeSelector(RankedDeclarations &out, QStringView tag,
                               QStringView cssClass) const {
    const auto found = selectors_.constFind(selectorKey(tag, cssClass));
    if (found != selectors_.cend())
        out.mergeHigher(*found);
}

Declarations StyleSheet::match(QStringView tag, QStringView classes) const {
    if (selectors_.isEmpty())
        return {};
    // The order of these lookups does not matter, because the ranks decide. A class named twice
    // changes nothing, as an equal rank does not replace a value.
    RankedDeclarations out;
    mergeSelector(out, {}, {});
    if (!tag.isEmpty())
        mergeSelector(out, tag, {});
    for (QStringView cssClass : tokens(classes)) {
        mergeSelector(out, {}, cssClass);
        if (!tag.isEmpty())
            mergeSelector(out, tag, cssClass);
    }
    return out.values;
}

namespace {

// Calls `visit` with each field of Declarations and its index in the ranks.
template <typename Visit> void forEachField(Visit visit) {
    visit(&Declarations::bold, 0);
    visit(&Declarations::italic, 1);
    visit(&Declarations::underline, 2);
    visit(&Declarations::color, 3);
    visit(&Declarations::background, 4);
    visit(&Declarations::whiteSpace, 5);
}

} // namespace

void StyleSheet::RankedDeclarations::mergeHigher(const RankedDeclarations &other) {
    forEachField([&](auto field, int index) {
        // The test for a missing value is needed besides the ranks: unset ranks are 0, and a "*"
        // rule that comes first also has rank 0, so it would never be "higher".
        if ((other.values.*field) && (!(values.*field) || other.ranks[index] > ranks[index])) {
            values.*field = other.values.*field;
            ranks[index] = other.ranks[index];
        }
    });
}

// No comparison is needed: entries under one key share the same specificity and the counter only
// grows, so the new rank is the highest so far. Fields the rule does not set keep their older
// value and rank.
void StyleSheet::RankedDeclarations::setAll(const Declarations &rule, qint64 rank) {
    forEachField([&](auto field, int index) {
        if (rule.*field) {
            values.*field = rule.*field;
            ranks[index] = rank;
        }
    });
}

} // namespace html_css
