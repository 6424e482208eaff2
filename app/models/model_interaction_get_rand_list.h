#pragma once

#include "models/random_content.h"

#include <QList>

#include <optional>

// The reply of the reply search. Each list exists only when the reply has it.
struct ModelInteractionGetRandList {
    std::optional<QList<RandomContent>> sysList;  // replies of the service
    std::optional<QList<RandomContent>> userList; // the user's own lines that match

    // system_pop and user_pop are checked to be integers and dropped.
    static Result<ModelInteractionGetRandList> fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
};
