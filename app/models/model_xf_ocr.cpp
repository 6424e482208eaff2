/*
 * Converts a tree of recognition results to and from JSON: the reply holds pages, pages hold
 * lines, lines hold words and word units, and these hold coordinates. Each type handles its own
 * keys and hands nested records to their own fromJson() and toJson(). On writing, an unset integer
 * or null text becomes null under its key, while an unset list or nested record loses its key.
 */
#include "models/model_xf_ocr.h"

#include "core/json/json_reader.h"
#include "models/record_fields.h"

using record_fields::integerValue;
using record_fields::textValue;

namespace {
// Tells an unset list from an empty one: the first adds no key, the second is written as []. T
// needs a toJson() that returns an OrderedJsonObject.
template <typename T>
void insertList(OrderedJsonObject &out, const char *key, const std::optional<QList<T>> &items) {
    if (items)
        out.insert(QString::fromLatin1(key), record_fields::writeList(*items));
}

// fromLatin1 maps each byte to one character, so names passed here must be plain ASCII to match
// the service's keys.
QString key(const char *name) {
    return QString::fromLatin1(name);
}
} // namespace

Result<Coord> Coord::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("Coord"));
    Coord point;
    // The two axes are read independently, so a point may hold only one of them.
    point.x = in.optionalInteger(key("x"));
    point.y = in.optionalInteger(key("y"));
    return in.finish(std::move(point));
}

OrderedJsonObject Coord::toJson() const {
    OrderedJsonObject out;
    // Both keys are written whatever is set: x = 5 with y unset gives {"x":5,"y":null}.
    out.insert(key("x"), integerValue(x));
    out.insert(key("y"), integerValue(y));
    return out;
}

Result<Words> Words::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("Words"));
    Words word;
    word.coord = in.optionalRecordList<Coord>(key("coord"));
    // The member is a plain double and cannot show absence; an optional reading would make a
    // missing confidence look like a real 0.
    word.conf = in.requiredReal(key("conf"));
    word.content = in.text(key("content"));
    return in.finish(std::move(word));
}

OrderedJsonObject Words::toJson() const {
    OrderedJsonObject out;
    insertList(out, "coord", coord);
    out.insert(key("conf"), conf);
    out.insert(key("content"), textValue(content));
    return out;
}

Result<WordUnits> WordUnits::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("WordUnits"));
    WordUnits unit;
    // A single nested record, unlike the outline below, which is a list of the same type.
    unit.centerPoint = in.record<Coord>(key("center_point"));
    unit.coord = in.optionalRecordList<Coord>(key("coord"));
    unit.conf = in.requiredReal(key("conf"));
    unit.content = in.text(key("content"));
    return in.finish(std::move(unit));
}

OrderedJsonObject WordUnits::toJson() const {
    OrderedJsonObject out;
    // An unset centre is left out, whereas a null content below is still written as null.
    if (centerPoint)
        out.insert(key("center_point"), centerPoint->toJson());
    insertList(out, "coord", coord);
    out.insert(key("conf"), conf);
    out.insert(key("content"), textValue(content));
    return out;
}

Result<Lines> Lines::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("Lines"));
    Lines line;
    line.exception = in.optionalInteger(key("exception"));
    line.coord = in.optionalRecordList<Coord>(key("coord"));
    // Words and word units are separate lists, each read from its own key; neither is derived from
    // the other, and either may be unset.
    line.words = in.optionalRecordList<Words>(key("words"));
    line.angle = in.requiredReal(key("angle"));
    line.conf = in.requiredReal(key("conf"));
    line.wordUnits = in.optionalRecordList<WordUnits>(key("word_units"));
    return in.finish(std::move(line));
}

OrderedJsonObject Lines::toJson() const {
    OrderedJsonObject out;
    out.insert(key("exception"), integerValue(exception));
    // The helper is called in key order, so a line with no lists set gives exception, angle and
    // conf only, in that order.
    insertList(out, "coord", coord);
    insertList(out, "words", words);
    out.insert(key("angle"), angle);
    out.insert(key("conf"), conf);
    insertList(out, "word_units", wordUnits);
    return out;
}

Result<Pages> Pages::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("Pages"));
    Pages page;
    page.exception = in.optionalInteger(key("exception"));
    page.width = in.optionalInteger(key("width"));
    page.angle = in.requiredReal(key("angle"));
    // Descends into the nested records: each line builds its own reader and reads its words, units
    // and points in turn.
    page.lines = in.optionalRecordList<Lines>(key("lines"));
    page.height = in.optionalInteger(key("height"));
    return in.finish(std::move(page));
}

OrderedJsonObject Pages::toJson() const {
    OrderedJsonObject out;
    out.insert(key("exception"), integerValue(exception));
    out.insert(key("width"), integerValue(width));
    out.insert(key("angle"), angle);
    // Sits between angle and height because the output follows the order of the insert calls;
    // moving it would move the key.
    insertList(out, "lines", lines);
    out.insert(key("height"), integerValue(height));
    return out;
}

Result<ModelXfOcr> ModelXfOcr::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("ModelXfOcr"));
    ModelXfOcr reply;
    reply.pages = in.optionalRecordList<Pages>(key("pages"));
    reply.category = in.text(key("category"));
    reply.version = in.text(key("version"));
    // The reads above are not checked one by one; the outcome of the whole reading is what
    // finish() returns.
    return in.finish(std::move(reply));
}

OrderedJsonObject ModelXfOcr::toJson() const {
    OrderedJsonObject out;
    // A reply without pages still writes its other two keys: with nothing set,
    // {"category":null,"version":null}.
    insertList(out, "pages", pages);
    out.insert(key("category"), textValue(category));
    out.insert(key("version"), textValue(version));
    return out;
}
