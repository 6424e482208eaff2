/*
 * Reads and writes the teleprompter-style display settings, with two ways in. fromJson is strict:
 * it fails on a missing required key and does not hold values to the panels' ranges. fromStored
 * does not fail: its RepairingReader replaces or clamps what it cannot use and notes the repairs.
 * Both start from a default-constructed config for most fallbacks. keys() gives the shared key
 * order, its first eight being the required ones, and encodeLiveConfigMap uses it to order a raw
 * map as toJson orders a config.
 */
#include "models/model_live_config.h"

#include "core/json/json_reader.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
const QString kRecord = QStringLiteral("ModelLiveConfig");

// Reading defaults of the two later keys whose default differs from a fresh installation's.
constexpr qint64 kReadOpacity = 70;
constexpr qint64 kReadSublinePosition = 80;

// The ranges and choices of the settings panels.
constexpr qint64 kPaletteSize = 14;
constexpr double kSpeedMin = 1, kSpeedMax = 100;
constexpr double kFontSizeMin = 14, kFontSizeMax = 120;
constexpr double kLineHeightMin = 1.4, kLineHeightMax = 1.8;
constexpr qint64 kOpacityMin = 1, kOpacityMax = 100;
constexpr qint64 kSublinePositionMin = 50, kSublinePositionMax = 310; // the larger screens' range
constexpr qint64 kSublineOpacityMin = 0, kSublineOpacityMax = 100;
// Rotation is taken modulo this number, so a stored rotation ends up as 0 to 3.
constexpr qint64 kQuarterTurns = 4;

// Serves both screenOrientation and boardScreenDirection in fromStored. A value not listed here is
// replaced by the default on loading, so a new orientation has to be added here too.
const QStringList &orientations() {
    static const QStringList values{QStringLiteral("horizontal_left"), QStringLiteral("vertical"),
                                    QStringLiteral("horizontal_right")};
    return values;
}

const QStringList &alignments() {
    static const QStringList values{QStringLiteral("left"), QStringLiteral("center"),
                                    QStringLiteral("right")};
    return values;
}

// The family keys of the font choices, and the name an older release stored for "wenkai".
const QStringList &fontFamilies() {
    // The old name has to stay in this list: choice() runs before the renaming, and without the
    // entry a stored "kaiti" would be replaced by the default family instead of becoming "wenkai".
    static const QStringList values{QString(), QStringLiteral("wenkai"), QStringLiteral("yuanti"),
                                    QStringLiteral("AlibabaSans"), QStringLiteral("kaiti")};
    return values;
}

// An older release stored the regular-script family as "kaiti".
QString currentFamilyName(const QString &family) {
    return family == QStringLiteral("kaiti") ? QStringLiteral("wenkai") : family;
}

// The integer part, kept inside the range where doubles hold integers exactly.
qint64 integerPart(double number) {
    constexpr double kLimit = 9007199254740992.0; // 2^53
    // Clamping comes before the cast because converting a double outside qint64's range is
    // undefined in C++. The cut is towards zero: -2.7 gives -2, and 1e300 gives 2^53. NaN would
    // pass through the clamp, so RepairingReader hands in finite numbers only.
    return static_cast<qint64>(std::trunc(std::clamp(number, -kLimit, kLimit)));
}

// Reads one field at a time for fromStored(): anything unusable gives the fallback and a note.
class RepairingReader {
public:
    RepairingReader(const QJsonObject &json, QStringList *repairs)
        : json_(json)
        , repairs_(repairs) {}

    // Nothing is converted: a stored 1 or "true" counts as a wrong type and gives the fallback.
    bool boolean(const QString &key, bool fallback, bool required) {
        const QJsonValue value = present(key, required);
        if (value.isUndefined())
            return fallback;
        if (!value.isBool()) {
            wrongType(key, "boolean", value);
            return fallback;
        }
        return value.toBool();
    }

    // The match is exact, including case: "Left" for alignType is noted and replaced by the
    // fallback.
    QString choice(const QString &key, const QString &fallback, const QStringList &allowed,
                   bool required) {
        const QJsonValue value = present(key, required);
        if (value.isUndefined())
            return fallback;
        if (!value.isString()) {
            wrongType(key, "string", value);
            return fallback;
        }
        const QString text = value.toString();
        if (!allowed.contains(text)) {
            note(QStringLiteral("%1 \"%2\" is not one of its choices").arg(key, text));
            return fallback;
        }
        return text;
    }

    // A number outside the palette gives the fallback instead of being clamped to the nearest
    // index. With a palette of 14, 13 is accepted, while 14, -1 and 3.5 are not.
    qint64 paletteIndex(const QString &key, qint64 fallback, bool required) {
        const std::optional<double> number = numberAt(key, required);
        if (!number)
            return fallback;
        const qint64 index = integerPart(*number);
        // The comparison with the original number catches fractions (3 against 3.5) and also
        // numbers that integerPart had to clamp.
        if (index != *number || index < 0 || index >= kPaletteSize) {
            note(QStringLiteral("%1 %2 is not a palette index").arg(key).arg(*number));
            return fallback;
        }
        return index;
    }

    // Accepts any whole number of turns and brings it to 0 to 3. A missing key is not noted, since
    // the key is not required.
    qint64 quarterTurns(const QString &key, qint64 fallback) {
        const std::optional<double> number = numberAt(key, false);
        if (!number)
            return fallback;
        const qint64 turns = integerPart(*number);
        if (turns != *number) {
            note(QStringLiteral("%1 %2 is not a whole number").arg(key).arg(*number));
            return fallback;
        }
        // The remainder of a negative number is negative or zero in C++, hence the added 4 and the
        // second remainder: -1 becomes (-1 + 4) % 4 = 3, and 5 becomes (1 + 4) % 4 = 1.
        const qint64 normalised = ((turns % kQuarterTurns) + kQuarterTurns) % kQuarterTurns;
        if (normalised != turns)
            note(QStringLiteral("%1 %2 read as %3").arg(key).arg(turns).arg(normalised));
        return normalised;
    }

    // A number out of range is moved to the nearer limit, not replaced by the fallback: a
    // fontSizeValue of 200 becomes 120. The fallback itself is returned without a range check.
    double realIn(const QString &key, double fallback, double min, double max, bool required) {
        const std::optional<double> number = numberAt(key, required);
        if (!number)
            return fallback;
        return held(key, *number, min, max);
    }

    // The panels store these cut to an integer; a fraction from elsewhere is cut the same way.
    qint64 integerIn(const QString &key, qint64 fallback, qint64 min, qint64 max) {
        const std::optional<double> number = numberAt(key, false);
        if (!number)
            return fallback;
        // Cut first, then held to the range. For opacityValue, 100.9 becomes 100 with no note,
        // while 0.5 becomes 0 and is then raised to 1 with a note.
        return qint64(held(key, double(integerPart(*number)), double(min), double(max)));
    }

private:
    // Folds absent and null into undefined, so callers have a single case to test. The note is
    // made only for required keys; a missing optional key is normal in older data.
    QJsonValue present(const QString &key, bool required) {
        const QJsonValue value = json_.value(key);
        if (!value.isUndefined() && !value.isNull())
            return value;
        if (required)
            note(QStringLiteral("%1 missing").arg(key));
        return QJsonValue(QJsonValue::Undefined);
    }

    // Empty means that the caller should use its fallback, and any note has already been made
    // here. A number stored as text, such as "12", is a wrong type and is not parsed.
    std::optional<double> numberAt(const QString &key, bool required) {
        const QJsonValue value = present(key, required);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isDouble() || !std::isfinite(value.toDouble())) {
            wrongType(key, "number", value);
            return std::nullopt;
        }
        return value.toDouble();
    }

    double held(const QString &key, double number, double min, double max) {
        const double inRange = std::clamp(number, min, max);
        if (inRange != number)
            note(QStringLiteral("%1 %2 held to %3..%4").arg(key).arg(number).arg(min).arg(max));
        return inRange;
    }

    // Noted for optional keys as well: a value that is present but unusable counts as a repair
    // whether or not the key is required.
    void wrongType(const QString &key, const char *expected, const QJsonValue &got) {
        note(QStringLiteral("%1: expected %2, got %3")
                 .arg(key, QLatin1String(expected), JsonReader::typeName(got)));
    }

    // Without a list the note is dropped, but the repair itself still takes effect.
    void note(const QString &repair) {
        if (repairs_)
            repairs_->append(repair);
    }

    // A reference, not a copy: the object has to outlive the reader, as it does within fromStored.
    const QJsonObject &json_;
    // May be null when the caller does not want the notes; the list belongs to the caller.
    QStringList *repairs_;
};
} // namespace

// The order matters twice: fromJson takes the first eight entries as the required keys, and
// encodeLiveConfigMap writes in this order. Add new optional keys after those eight.
const QStringList &ModelLiveConfig::keys() {
    static const QStringList names{
        QStringLiteral("fontColorValueChoice"),
        QStringLiteral("backgroundColorValueChoice"),
        QStringLiteral("screenOrientation"),
        QStringLiteral("alignType"),
        QStringLiteral("speedValue"),
        QStringLiteral("fontSizeValue"),
        QStringLiteral("lineHeightValue"),
        QStringLiteral("isMirror"),
        QStringLiteral("opacityValue"),
        QStringLiteral("boardScreenDirection"),
        QStringLiteral("rotate"),
        QStringLiteral("overlayMicphone"),
        QStringLiteral("sublineColorValueChoice"),
        QStringLiteral("sublinePositionValue"),
        QStringLiteral("sublineOpacityValue"),
        QStringLiteral("fontFamilyValueChoice"),
    };
    return names;
}

// Gives the settings as they were sent, apart from the renamed font family and the cut subline
// position. Ranges and choices are not enforced here; fromStored does that.
Result<ModelLiveConfig> ModelLiveConfig::fromJson(const QJsonObject &json) {
    constexpr int kRequiredKeys = 8;
    // Presence is checked before the reader starts, and the first gap ends the call. With
    // speedValue and isMirror both missing, the error names speedValue, which comes earlier in
    // keys().
    for (int i = 0; i < kRequiredKeys; ++i) {
        const QJsonValue value = json.value(keys().at(i));
        if (value.isUndefined() || value.isNull())
            return fail(QStringLiteral("%1.%2: required").arg(kRecord, keys().at(i)));
    }
    JsonReader reader(json, kRecord);
    // Supplies the defaults for optional keys, so they follow the struct's own initial values.
    // Opacity and subline position use the kRead constants instead.
    const ModelLiveConfig fresh;
    ModelLiveConfig config;
    config.fontColorValueChoice = reader.integer(QStringLiteral("fontColorValueChoice"));
    config.backgroundColorValueChoice =
        reader.integer(QStringLiteral("backgroundColorValueChoice"));
    config.screenOrientation = reader.text(QStringLiteral("screenOrientation"));
    config.alignType = reader.text(QStringLiteral("alignType"));
    config.speedValue = reader.real(QStringLiteral("speedValue"));
    config.fontSizeValue = reader.real(QStringLiteral("fontSizeValue"));
    config.lineHeightValue = reader.real(QStringLiteral("lineHeightValue"));
    config.isMirror = reader.boolean(QStringLiteral("isMirror"));
    config.opacityValue = reader.integer(QStringLiteral("opacityValue"), kReadOpacity);
    config.boardScreenDirection =
        reader.text(QStringLiteral("boardScreenDirection"), fresh.boardScreenDirection);
    config.rotate = reader.integer(QStringLiteral("rotate"), fresh.rotate);
    config.overlayMicphone =
        reader.boolean(QStringLiteral("overlayMicphone"), fresh.overlayMicphone);
    config.sublineColorValueChoice =
        reader.integer(QStringLiteral("sublineColorValueChoice"), fresh.sublineColorValueChoice);
    // Read as a real and then cut, so a fraction is accepted here: 120.7 becomes 120. The other
    // whole-number settings go through integer().
    config.sublinePositionValue =
        integerPart(reader.real(QStringLiteral("sublinePositionValue"), kReadSublinePosition));
    config.sublineOpacityValue =
        reader.integer(QStringLiteral("sublineOpacityValue"), fresh.sublineOpacityValue);
    config.fontFamilyValueChoice =
        currentFamilyName(reader.text(QStringLiteral("fontFamilyValueChoice")));
    return reader.finish(config);
}

// Returns a usable config for any object, even an empty one, which gives the defaults and eight
// notes, one for each required key.
ModelLiveConfig ModelLiveConfig::fromStored(const QJsonObject &json, QStringList *repairs) {
    RepairingReader reader(json, repairs);
    const ModelLiveConfig fresh;
    ModelLiveConfig config;
    // The final true marks a key whose absence is noted. The keys so marked are the eight that
    // fromJson insists on, so the two lists have to change together.
    config.fontColorValueChoice = reader.paletteIndex(QStringLiteral("fontColorValueChoice"),
                                                      fresh.fontColorValueChoice, true);
    config.backgroundColorValueChoice = reader.paletteIndex(
        QStringLiteral("backgroundColorValueChoice"), fresh.backgroundColorValueChoice, true);
    config.screenOrientation = reader.choice(QStringLiteral("screenOrientation"),
                                             fresh.screenOrientation, orientations(), true);
    config.alignType =
        reader.choice(QStringLiteral("alignType"), fresh.alignType, alignments(), true);
    config.speedValue =
        reader.realIn(QStringLiteral("speedValue"), fresh.speedValue, kSpeedMin, kSpeedMax, true);
    config.fontSizeValue = reader.realIn(QStringLiteral("fontSizeValue"), fresh.fontSizeValue,
                                         kFontSizeMin, kFontSizeMax, true);
    config.lineHeightValue = reader.realIn(QStringLiteral("lineHeightValue"), fresh.lineHeightValue,
                                           kLineHeightMin, kLineHeightMax, true);
    config.isMirror = reader.boolean(QStringLiteral("isMirror"), fresh.isMirror, true);
    config.opacityValue =
        reader.integerIn(QStringLiteral("opacityValue"), kReadOpacity, kOpacityMin, kOpacityMax);
    config.boardScreenDirection = reader.choice(QStringLiteral("boardScreenDirection"),
                                                fresh.boardScreenDirection, orientations(), false);
    config.rotate = reader.quarterTurns(QStringLiteral("rotate"), fresh.rotate);
    config.overlayMicphone =
        reader.boolean(QStringLiteral("overlayMicphone"), fresh.overlayMicphone, false);
    config.sublineColorValueChoice = reader.paletteIndex(QStringLiteral("sublineColorValueChoice"),
                                                         fresh.sublineColorValueChoice, false);
    // A missing position gives 80 without a note, while a stored 20 is raised to 50 with one.
    config.sublinePositionValue =
        reader.integerIn(QStringLiteral("sublinePositionValue"), kReadSublinePosition,
                         kSublinePositionMin, kSublinePositionMax);
    config.sublineOpacityValue =
        reader.integerIn(QStringLiteral("sublineOpacityValue"), fresh.sublineOpacityValue,
                         kSublineOpacityMin, kSublineOpacityMax);
    // The renaming follows the check, so a stored "kaiti" turns into "wenkai" without a repair
    // note.
    config.fontFamilyValueChoice =
        currentFamilyName(reader.choice(QStringLiteral("fontFamilyValueChoice"),
                                        fresh.fontFamilyValueChoice, fontFamilies(), false));
    return config;
}

OrderedJsonObject ModelLiveConfig::toJson() const {
    OrderedJsonObject json;
    // This order is spelled out by hand and matches keys(). A new setting needs a line here, an
    // entry in keys() and a read in both fromJson and fromStored.
    json.insert(QStringLiteral("fontColorValueChoice"), fontColorValueChoice)
        .insert(QStringLiteral("backgroundColorValueChoice"), backgroundColorValueChoice)
        .insert(QStringLiteral("screenOrientation"), screenOrientation)
        .insert(QStringLiteral("alignType"), alignType)
        .insert(QStringLiteral("speedValue"), speedValue)
        .insert(QStringLiteral("fontSizeValue"), fontSizeValue)
        .insert(QStringLiteral("lineHeightValue"), lineHeightValue)
        .insert(QStringLiteral("isMirror"), isMirror)
        .insert(QStringLiteral("opacityValue"), opacityValue)
        .insert(QStringLiteral("boardScreenDirection"), boardScreenDirection)
        .insert(QStringLiteral("rotate"), rotate)
        .insert(QStringLiteral("overlayMicphone"), overlayMicphone)
        .insert(QStringLiteral("sublineColorValueChoice"), sublineColorValueChoice)
        .insert(QStringLiteral("sublinePositionValue"), sublinePositionValue)
        .insert(QStringLiteral("sublineOpacityValue"), sublineOpacityValue)
        .insert(QStringLiteral("fontFamilyValueChoice"), fontFamilyValueChoice);
    return json;
}

// Encodes a raw settings map without reading it into a config: values pass through unchanged,
// missing keys are not filled in and unknown keys survive.
QByteArray encodeLiveConfigMap(const QJsonObject &map) {
    OrderedJsonObject ordered;
    for (const QString &key : ModelLiveConfig::keys()) {
        // contains() is also true for a null value, so an explicit null is written rather than
        // lost.
        if (map.contains(key))
            ordered.insert(key, map.value(key));
    }
    // Remaining keys follow in QJsonObject's own sorted order. A map with "extra", "rotate" and
    // "speedValue" comes out as speedValue, rotate, extra.
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!ModelLiveConfig::keys().contains(it.key()))
            ordered.insert(it.key(), it.value());
    }
    return ordered.toJson();
}
