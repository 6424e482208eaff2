/*
 * Reads and writes a flat user record through one table, with two extra steps on reading: one
 * field gets a default, and some keys are checked without being kept. Those keys have no member,
 * so toJson() cannot write them.
 */
#include "models/user.h"

#include "models/record_fields.h"

namespace {
const RecordField<User> kFields[] = {
    {"id", &User::id},
    {"nickname", &User::nickname},
    {"phone", &User::phone},
    {"avatar", &User::avatar},
    {"create_time", &User::createTime},
    {"update_time", &User::updateTime},
    {"login_time", &User::loginTime},
    {"status", &User::status},
    {"total", &User::total},
    {"income", &User::income},
    {"expand", &User::expand},
    {"openid", &User::openid},
    {"month_total", &User::monthTotal},
    {"month_init", &User::monthInit},
    {"fresh_time", &User::freshTime},
    {"channel", &User::channel},
    {"storage_total", &User::storageTotal},
    {"storage_init", &User::storageInit},
    {"regcode", &User::regcode},
    {"gender", &User::gender},
};

// Sent by the server but of no use to the program: checked for their type, then dropped.
void readDroppedKeys(JsonReader &in) {
    // The returned values are ignored; the calls matter because they let the reader check the
    // types.
    in.text(QStringLiteral("password"));
    for (const char *key : {"my_dialogue_status", "sys_dialogue_status", "switch_status", "is_reg"})
        in.optionalInteger(QString::fromLatin1(key));
}
} // namespace

Result<User> User::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("User"));
    User user;
    record_fields::read<User>(in, user, kFields);
    // Must follow the table read, which assigns this field. An absent month_init is then written
    // as 0, while an absent month_total is written as null.
    user.monthInit = user.monthInit.value_or(0);
    // Has to come before finish(), which gives the outcome of the reading.
    readDroppedKeys(in);
    return in.finish(std::move(user));
}

OrderedJsonObject User::toJson() const {
    OrderedJsonObject out;
    record_fields::write<User>(out, *this, kFields);
    return out;
}
