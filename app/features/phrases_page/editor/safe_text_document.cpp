/*
 * Answers resource requests with an invalid QVariant, through both the provider and the virtual
 * loadResource().
 */
#include "features/phrases_page/editor/safe_text_document.h"

SafeTextDocument::SafeTextDocument(QObject *parent)
    : QTextDocument(parent) {
    setResourceProvider([](const QUrl &) { return QVariant(); });
}

QVariant SafeTextDocument::loadResource(int, const QUrl &) {
    return QVariant();
}
