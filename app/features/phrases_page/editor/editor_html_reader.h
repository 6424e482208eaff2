#pragma once

#include "features/phrases_page/manuscript/editor_document.h"

#include <QList>
#include <QString>

// Reads HTML into editor operations through a document that loads no resource: every block
// (paragraph, heading, list item, table cell, ...) becomes a line, every fragment a run with the
// attributes the editor knows. Images and other objects are dropped; a line separator ("<br>")
// is a line end, except a last one at the end of a block, which shows no line either.
// Lines keep "header" (heading level) and "list" ("bullet" or "ordered") as line attributes.
QList<EditorOperation> htmlToEditorOperations(const QString &html);
