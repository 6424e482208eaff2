#pragma once

#include <QHash>
#include <QString>
#include <QUrlQuery>
#include <QVariant>

// One navigation as the redirect and the page builders see it.
struct RouteState {
    QString location;     // as asked: "/board/12?mode=ai"
    QString path;         // its path: "/board/12"
    QString fullPath;     // the matched route's pattern: "/board/:id"; empty when none matched
    bool inShell = false; // an inner screen of the main frame
    QHash<QString, QString> pathParameters;
    QUrlQuery query;
    QVariant extra;

    QString queryValue(const QString &key) const {
        return query.queryItemValue(key, QUrl::FullyDecoded);
    }
};
