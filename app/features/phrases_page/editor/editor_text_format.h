#pragma once

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QVariantMap>

#include <optional>

// The bridge between the text formats of the editing area and the attribute maps of the editor
// document. Only what the manuscript keeps is carried: "bold", "italic", "underline", "color",
// "background" on runs and "header" on lines. Character formats carry no size: the preview
// scale is the document's default font.
namespace editor_text_format {

// Run attributes of a character format. A brush without colour or with alpha 0 (how
// "transparent" arrives) is no colour.
QVariantMap attributesOf(const QTextCharFormat &format);
// The character format for run attributes; colours that are not "#RRGGBB" (in any case, with
// optional alpha in front) are left out, so what the area shows is what is saved.
QTextCharFormat charFormatOf(const QVariantMap &attributes);
// The heading level of a line attribute map, 0 when none (levels 1 to 6 are kept as given).
int headingOf(const QVariantMap &lineAttributes);
QVariantMap lineAttributesOf(const QTextBlockFormat &format);

// The block format every line of the editing area has: line height 1.5, no spacing around
// paragraphs, and the given heading level.
QTextBlockFormat lineFormat(int headingLevel);

// "#RRGGBB" upper case, or none.
std::optional<QString> hexOf(const QColor &color);
std::optional<QColor> colorOfHex(const QVariant &value);

// Removes one run attribute's properties from a character format.
void clearAttribute(QTextCharFormat &format, const QString &key);
// Sets one run attribute's properties on a character format.
void setAttribute(QTextCharFormat &format, const QString &key, const QVariant &value);

inline const QString bold = QStringLiteral("bold");
inline const QString italic = QStringLiteral("italic");
inline const QString underline = QStringLiteral("underline");
inline const QString color = QStringLiteral("color");
inline const QString background = QStringLiteral("background");
inline const QString header = QStringLiteral("header");
inline const QString size = QStringLiteral("size");

} // namespace editor_text_format
