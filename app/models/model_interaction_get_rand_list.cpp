/*
 * Converts the reply of the reply search to and from JSON, keeping the service's replies and the
 * user's own lines as two separate optional lists.
 */
#include "models/model_interaction_get_rand_list.h"

#include "models/record_fields.h"

Result<ModelInteractionGetRandList> ModelInteractionGetRandList::fromJson(const QJsonObject &json) {
    JsonReader in(json, QStringLiteral("ModelInteractionGetRandList"));
    ModelInteractionGetRandList found;
    found.sysList = in.optionalRecordList<RandomContent>(QStringLiteral("sysList"));
    found.userList = in.optionalRecordList<RandomContent>(QStringLiteral("userList"));
    in.optionalInteger(QStringLiteral("system_pop"));
    in.optionalInteger(QStringLiteral("user_pop"));
    return in.finish(std::move(found));
}

OrderedJsonObject ModelInteractionGetRandList::toJson() const {
    OrderedJsonObject out;
    // Tests for presence, not for content: a list that is present but empty is still written, as
    // an empty list.
    if (sysList)
        out.insert(QStringLiteral("sysList"), record_fields::writeList(*sysList));
    if (userList)
        out.insert(QStringLiteral("userList"), record_fields::writeList(*userList));
    return out;
}
