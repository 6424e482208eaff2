/*
 * Builds the insert list one piece at a time.
 */
#include "features/phrases_page/manuscript/editor_document.h"

void EditorDocument::insertText(const QString &text, const QVariantMap &attributes) {
    if (text.isEmpty())
        return;
    if (!operations_.isEmpty()) {
        EditorOperation &last = operations_.last();
        // Merging needs equal attributes and a text neighbour: "a" then "b", both bold, become one
        // insert "ab", while an embed between them keeps them apart.
        if (!last.isEmbed() && last.attributes == attributes) {
            last.text += text;
            return;
        }
    }
    operations_.append({text, QVariant(), attributes});
}

void EditorDocument::insertEmbed(const QVariant &embed, const QVariantMap &attributes) {
    operations_.append({QString(), embed, attributes});
}

QString EditorDocument::plainText() const {
    QString text;
    for (const EditorOperation &operation : operations_)
        text += operation.text;
    return text;
}
