/*
 * Lets tests write an EditorDocument as a short list of inserts and shows a mismatch as readable
 * JSON. makeDocument passes the pairs to insertText in order, with attrs, plain and yes supplying
 * the attributes. QCOMPARE picks up toString by its argument type when a comparison fails.
 */
#pragma once

#include "features/phrases_page/manuscript/editor_document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <initializer_list>
#include <utility>

// Builds an editor document from (text, attributes) inserts.
inline EditorDocument makeDocument(std::initializer_list<std::pair<QString, QVariantMap>> inserts) {
    EditorDocument document;
    for (const auto &[text, attributes] : inserts)
        document.insertText(text, attributes);
    return document;
}

// A key given twice keeps its last value, since insert replaces.
inline QVariantMap attrs(std::initializer_list<std::pair<QString, QVariant>> values) {
    QVariantMap map;
    for (const auto &[key, value] : values)
        map.insert(key, value);
    return map;
}

inline const QVariantMap plain;
inline const QVariant yes(true);

// Shows a document in failure messages as JSON inserts.
inline char *toString(const EditorDocument &document) {
    QJsonArray operations;
    for (const EditorOperation &operation : document.operations()) {
        QJsonObject object{{"insert", operation.text}};
        if (!operation.attributes.isEmpty())
            object.insert("attributes", QJsonObject::fromVariantMap(operation.attributes));
        operations.append(object);
    }
    // Qt Test releases the returned text with delete[], so it has to be a qstrdup copy.
    return qstrdup(QJsonDocument(operations).toJson(QJsonDocument::Compact).constData());
}
