/*
 * Turns a remote command into a verdict with either a payload or a reason. check() passes plain
 * tags straight through, tests the value of the tags that need one, and gives the text of a
 * setting to checkedSettings(), which parses it and walks a fixed table of rules. The first key
 * that fails its rule fails the whole text. The result is rebuilt from the table instead of edited
 * in place, so a key without a rule cannot get through.
 */
#include "services/remote_command_check.h"

#include "core/json/json_reader.h"
#include "core/json/ordered_json.h"

#include <QJsonDocument>

#include <cmath>

namespace {

// Integer needs a value that JsonReader::integralValue() accepts, Real takes any number, and
// Truncated takes any number but drops its fraction. Boolean and Choice values are accepted or
// refused, never altered.
enum class Kind { Integer, Real, Truncated, Boolean, Choice };

// low and high are inclusive and read only for the three numeric kinds, choices only for Choice.
// The Choice rows still spell out 0, 0 to reach the last field.
struct SettingRule {
    const char *key;
    Kind kind;
    double low = 0;
    double high = 0;
    QStringList choices = {};
};

// settingRules() copies this list at its first call, so that call must come after the static
// initialisation of this file.
const QStringList kDirections = {QStringLiteral("horizontal_left"), QStringLiteral("vertical"),
                                 QStringLiteral("horizontal_right")};

// The keys of the prompter settings record, in its order, with the ranges of their controls.
const QList<SettingRule> &settingRules() {
    // Rows are checked from top to bottom, so with two bad keys the error names the one listed
    // first here.
    static const QList<SettingRule> rules = {
        {"fontColorValueChoice", Kind::Integer, 0, 13},
        {"backgroundColorValueChoice", Kind::Integer, 0, 13},
        {"screenOrientation", Kind::Choice, 0, 0, kDirections},
        {"alignType",
         Kind::Choice,
         0,
         0,
         {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")}},
        {"speedValue", Kind::Real, 1, 100},
        {"fontSizeValue", Kind::Real, 14, 120},
        {"lineHeightValue", Kind::Real, 1.4, 1.8},
        {"isMirror", Kind::Boolean},
        {"opacityValue", Kind::Integer, 1, 100},
        {"boardScreenDirection", Kind::Choice, 0, 0, kDirections},
        {"rotate", Kind::Integer, 0, 3},
        {"overlayMicphone", Kind::Boolean},
        {"sublineColorValueChoice", Kind::Integer, 0, 13},
        {"sublinePositionValue", Kind::Truncated, 50, 310},
        {"sublineOpacityValue", Kind::Integer, 0, 100},
        {"fontFamilyValueChoice",
         Kind::Choice,
         0,
         0,
         {QString(), QStringLiteral("wenkai"), QStringLiteral("yuanti"),
          QStringLiteral("AlibabaSans"), QStringLiteral("kaiti")}},
    };
    return rules;
}

// A wrong type is an error, but a number out of range is not: it moves to the nearer bound. Each
// error begins with the key, because checkedSettings() puts "setting." in front of it.
Result<QJsonValue> checkedSetting(const SettingRule &rule, const QJsonValue &value) {
    const QString key = QString::fromLatin1(rule.key);
    switch (rule.kind) {
    case Kind::Boolean:
        if (!value.isBool())
            return fail(key + QStringLiteral(" 应为真假值"));
        return value;
    case Kind::Choice:
        // The comparison is exact, including case.
        if (!value.isString() || !rule.choices.contains(value.toString()))
            return fail(key + QStringLiteral(" 取值无效"));
        return value;
    case Kind::Integer: {
        const auto integral = JsonReader::integralValue(value);
        if (!integral)
            return fail(key + QStringLiteral(" 应为整数"));
        // The bounds are doubles, so the number is clamped as one and turned back into an integer:
        // a rotate of 7 becomes 3.
        return QJsonValue(qint64(std::clamp(double(*integral), rule.low, rule.high)));
    }
    case Kind::Truncated:
        if (!value.isDouble())
            return fail(key + QStringLiteral(" 应为数字"));
        // Both bounds in use are whole numbers, so truncating after the clamp cannot leave the
        // range: 120.9 gives 120 and 400.5 gives 310.
        return QJsonValue(qint64(std::trunc(std::clamp(value.toDouble(), rule.low, rule.high))));
    case Kind::Real:
        if (!value.isDouble())
            return fail(key + QStringLiteral(" 应为数字"));
        return QJsonValue(std::clamp(value.toDouble(), rule.low, rule.high));
    }
    // Every Kind returns above; this only gives the function an end.
    return fail(key);
}

bool isIndex(const QJsonValue &value) {
    return JsonReader::integralValue(value).has_value();
}

// Accepts a bare index, an object with text content, or an object with an id and perhaps a
// folderIndex. The value comes back unchanged, extra keys included.
Result<QJsonValue> checkedPush(const QJsonValue &value) {
    if (isIndex(value))
        return value;
    if (!value.isObject())
        return fail(QStringLiteral("push 的值应为文稿编号或对象"));
    const QJsonObject object = value.toObject();
    const QJsonValue content = object.value(QStringLiteral("content"));
    // Content that is present and not null settles the matter, and id is then not looked at. Null
    // content counts as absent, which makes id compulsory.
    if (!content.isUndefined() && !content.isNull()) {
        if (!content.isString())
            return fail(QStringLiteral("push.content 应为文本"));
        return value;
    }
    if (!isIndex(object.value(QStringLiteral("id"))))
        return fail(QStringLiteral("push.id 应为整数"));
    const QJsonValue folder = object.value(QStringLiteral("folderIndex"));
    // A missing key reads as undefined, which isNull() does not cover, hence the contains() test.
    if (object.contains(QStringLiteral("folderIndex")) && !folder.isNull() && !isIndex(folder))
        return fail(QStringLiteral("push.folderIndex 应为整数"));
    return value;
}

// Tags that pass whatever value comes with them.
const QStringList kPlainTags = {QStringLiteral("play"),         QStringLiteral("pause"),
                                QStringLiteral("reset"),        QStringLiteral("pre"),
                                QStringLiteral("next"),         QStringLiteral("fast_forward"),
                                QStringLiteral("fast_backward")};

RemoteCommandCheck::Outcome pass(RemoteItem item) {
    return {RemoteCommandCheck::Verdict::Pass, std::move(item), {}};
}
RemoteCommandCheck::Outcome reject(const QString &why) {
    return {RemoteCommandCheck::Verdict::Reject, {}, why};
}

} // namespace

Result<QString> RemoteCommandCheck::checkedSettings(const QJsonValue &value) {
    if (!value.isString())
        return fail(QStringLiteral("setting 的值应为 JSON 文本"));
    const Result<QJsonObject> object = parseJsonObject(value.toString().toUtf8());
    if (!object.ok())
        return fail(QStringLiteral("setting 不是 JSON 对象: ") + object.error());
    OrderedJsonObject checked;
    // Missing and null keys are left out, not filled with defaults: {"rotate":9,"x":1} comes out
    // with rotate 3 alone, and an empty object stays empty.
    for (const SettingRule &rule : settingRules()) {
        const QJsonValue given = object->value(QString::fromLatin1(rule.key));
        if (given.isUndefined() || given.isNull())
            continue;
        const Result<QJsonValue> ok = checkedSetting(rule, given);
        if (!ok.ok())
            return fail(QStringLiteral("setting.") + ok.error());
        checked.insert(QString::fromLatin1(rule.key), ok.value());
    }
    return QString::fromUtf8(checked.toJson());
}

RemoteCommandCheck::Outcome RemoteCommandCheck::check(const RemoteItem &item) {
    const QString &tag = item.tag;
    if (kPlainTags.contains(tag))
        return pass(item);
    RemoteItem checked = item;
    if (tag == QLatin1String("aitext")) {
        if (!item.value.isString())
            return reject(tag + QStringLiteral(" 的值应为文本"));
        return pass(item);
    }
    if (tag == QLatin1String("current_match_index")) {
        const auto index = JsonReader::integralValue(item.value);
        if (!index)
            return reject(QStringLiteral("current_match_index 的值应为整数"));
        // A negative index becomes 0; no upper limit is applied here.
        checked.value = QJsonValue(std::max<qint64>(0, *index));
        return pass(checked);
    }
    if (tag == QLatin1String("push")) {
        const Result<QJsonValue> value = checkedPush(item.value);
        if (!value.ok())
            return reject(value.error());
        return pass(item);
    }
    if (tag == QLatin1String("setting")) {
        const Result<QString> settings = checkedSettings(item.value);
        if (!settings.ok())
            return reject(settings.error());
        // The payload stays JSON text, as it came, now holding only checked values.
        checked.value = settings.value();
        return pass(checked);
    }
    // The tag comes from the sender, so at most 64 characters of it go into the reason.
    return {Verdict::Unknown, {}, QStringLiteral("未知指令 ") + tag.left(64)};
}
