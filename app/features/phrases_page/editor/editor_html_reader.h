#pragma once

#include "features/phrases_page/manuscript/editor_document.h"

#include <QList>
#include <QString>

#include <functional>

// Reads HTML into editor operations, in one pass and without loading anything: images,
// objects, linked style sheets and every address in a value are never read.
//
// Every block (paragraph, heading, list item, table cell, division, ...) becomes a line, an
// empty paragraph an empty line; "<br>" is a line end inside the line, except a last one at the
// end of a block, which shows no line either. White space collapses as a browser shows it
// (kept inside "pre" and where "white-space" asks for it). Runs carry "bold", "italic",
// "underline", "color" and "background" ("#RRGGBB") from the tags (b, strong, i, em, u, font,
// headings, ...), the style attributes and simple rules of style elements; the background of a
// block is not a run's. Lines keep "header" (heading level) and "list" ("bullet" or "ordered").
QList<EditorOperation> htmlToEditorOperations(const QString &html);
// The HTML of a copy from this program's editor, which marks a heading as a line attribute
// only: its text is bold where the runs say so, not because it stands in a heading.
QList<EditorOperation> editorCopyHtmlToEditorOperations(const QString &html);

// True for an element whose content the reader takes as raw text, not HTML (style sheets,
// scripts, titles, ...).
bool isRawTextHtmlElement(QStringView name);

// Receives operations of whole lines, in order.
using EditorOperationSink = std::function<void(QList<EditorOperation> &&operations)>;
// The same operations as htmlToEditorOperations, handed to `sink` in pieces of whole lines
// while the reading goes on.
void readHtmlToEditorOperations(QStringView html, const EditorOperationSink &sink);
