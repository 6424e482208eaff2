#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// One insert of the editor's document: a piece of text, or an embedded object (an image or
// similar), with its attribute map. A text insert holding "\n" ends a line; the attributes of
// that "\n" are the line's attributes ("header").
struct EditorOperation {
    QString text;
    QVariant embed; // valid only for an embed, whose text is then empty
    QVariantMap attributes;

    bool isEmbed() const { return embed.isValid(); }
    bool operator==(const EditorOperation &other) const = default;
};

// The editor's document model: an ordered list of insert operations. Neighbouring text inserts
// with equal attributes are merged, as the editor stores them, so two documents holding the same
// styled text compare equal however they were built.
class EditorDocument {
public:
    void insertText(const QString &text, const QVariantMap &attributes = {});
    void insertEmbed(const QVariant &embed, const QVariantMap &attributes = {});

    const QList<EditorOperation> &operations() const { return operations_; }
    // Every text insert joined; embeds contribute nothing.
    QString plainText() const;
    bool operator==(const EditorDocument &other) const = default;

private:
    QList<EditorOperation> operations_;
};
