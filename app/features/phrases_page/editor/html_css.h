#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>

#include <optional>

// The part of CSS that the editor keeps from pasted HTML: weight, slant, underline, text and
// background colour, and how white space is treated. Values it does not know are ignored, as
// a browser ignores them; nothing named in a value (an image address, an imported sheet) is
// ever read.
//
// Office programs spell some of it their own way, and these read as the plain CSS they stand
// for: "mso-highlight" is the background colour, the "background" shorthand gives its colour,
// and weights 600 to 900 and "bolder" are bold.
namespace html_css {

enum class WhiteSpace : quint8 { collapse, preserve, preserveBreaks };

// A colour value; alpha 0 is "no colour" ("transparent").
using Colour = QRgb;

struct Declarations {
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<Colour> color;
    std::optional<Colour> background;
    std::optional<WhiteSpace> whiteSpace;

    // The values set in `later` replace these.
    void merge(const Declarations &later);
    bool isEmpty() const;
};

// One declaration block ("color: red; font-weight: 700"), as in a style attribute.
Declarations parseDeclarations(QStringView css);
// A colour: "#RGB", "#RRGGBB", "#AARRGGBB", a colour name, "rgb(...)"/"rgba(...)", or
// "transparent"; none for anything else ("windowtext", "inherit").
std::optional<Colour> parseColour(QStringView value);

// The rules of style elements whose selectors are simple: "p", ".name", "p.name", "*", in
// comma-separated lists. Rules with other selectors, and at-rules, are skipped.
//
// Clipboard HTML comes from any program: the rules are kept per selector, so that adding a
// sheet costs its own length and matching an element costs its number of classes, however
// many rules and sheets there are.
class StyleSheet {
public:
    void add(QStringView css);
    bool isEmpty() const { return selectors_.isEmpty(); }
    // What the rules give an element (tag in lower case; its class attribute), the more
    // specific and the later rules winning.
    Declarations match(QStringView tag, QStringView classes) const;

private:
    // Every value with the rank of the rule that gave it: specificity first, then the order
    // in which the rules came.
    struct RankedDeclarations {
        Declarations values;
        std::array<qint64, 6> ranks{};

        // Takes each value of `other` that outranks this one's.
        void mergeHigher(const RankedDeclarations &other);
        // Sets the values of a rule that outranks all before it.
        void setAll(const Declarations &rule, qint64 rank);
    };

    void addRule(QStringView selectors, const Declarations &declarations);
    void mergeSelector(RankedDeclarations &out, QStringView tag, QStringView cssClass) const;

    // Keyed by tag (empty: any) and class (empty: none required).
    QHash<QString, RankedDeclarations> selectors_;
    qint64 ruleCount_ = 0;
};

} // namespace html_css
