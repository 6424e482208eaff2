#pragma once

#include "features/phrases_page/manuscript/editor_document.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class RichTextController;

// Paste from office word processors: the clipboard's HTML is cut down to the pasted fragment,
// the office program's own styling is rewritten into plain CSS, read into editor operations
// (no resource is ever read) and cleaned, so that paragraphs, bold, italic, underline and real
// colours arrive, and source-path lines, black text, white or transparent highlights, headings,
// lists and runs of empty lines do not.

// The clipboard-paste hook: true when it has pasted the clipboard's HTML (or found HTML that
// holds no text, such as an image alone, and pasted nothing); false to leave the paste to the
// editor. The caret ends right after the inserted text.
bool pasteOfficeHtmlIfAvailable(RichTextController &controller);

// Wires both paste hooks of a controller: the clipboard hook above, and the cleaning of rich
// content that the editor pastes by itself from outside the program.
void installOfficePasteHooks(RichTextController &controller);

// Cleans converted rich content; the result always holds at least one "\n".
QList<EditorOperation> sanitizeOfficePasteDelta(const QList<EditorOperation> &operations);
// The fragment (extractOfficeHtmlFragment) with the office styles rewritten inside style values.
QString preprocessOfficeHtml(const QString &html);
// The text between the fragment markers, or from "<html" on, without title elements.
QString extractOfficeHtmlFragment(const QString &html);
// A "SourceURL:" line, a "file://" address or a drive path to an office document.
bool isClipboardSourcePath(const QString &text);

namespace office_rich_paste_detail {
QList<EditorOperation> _htmlToDelta(const QString &html);
// What _htmlToDelta(preprocessOfficeHtml(html)) gives, reading the fragment only once.
QList<EditorOperation> _officeHtmlToDelta(const QString &html);
QVariantMap _sanitizeInline(const QVariantMap &attributes);
std::optional<QString> _normalizePasteColor(const QVariant &value);
int _deltaTextLength(const QList<EditorOperation> &operations);
bool _isBlankText(const QString &text);
// The rewrites of one CSS text (a style attribute's value or a style element's content).
QString _rewriteOfficeCss(const QString &css);
} // namespace office_rich_paste_detail
