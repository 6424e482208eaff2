#pragma once

#include "features/phrases_page/manuscript/editor_document.h"

#include <QList>
#include <QString>

#include <functional>

// Reads HTML into editor operations through a document that loads no resource: every block
// (paragraph, heading, list item, table cell, ...) becomes a line, every fragment a run with the
// attributes the editor knows. Images and other objects are dropped; a line separator ("<br>")
// is a line end, except a last one at the end of a block, which shows no line either.
// Lines keep "header" (heading level) and "list" ("bullet" or "ordered") as line attributes.
//
// Long HTML is read in pieces of about `chunkUnits` side by side (the toolkit's reader takes
// about 0.3 s per megabyte, and an office document of a few hundred pages is several
// megabytes); the pieces read as the whole would.
// `prepare`, when given, rewrites each piece before it is read (it must keep every tag a tag).
QList<EditorOperation>
htmlToEditorOperations(const QString &html, qsizetype chunkUnits = 256 * 1024,
                       const std::function<QString(const QString &)> &prepare = {});
