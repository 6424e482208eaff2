/*
 * Translates between Qt text formats and attribute maps in both directions. Reading a format
 * yields entries only for what is switched on, and writing starts from an empty format and adds
 * one attribute at a time. Colours pass through hexOf on the way out and colorOfHex on the way in,
 * so both sides agree on six hex digits without alpha.
 */
#include "features/phrases_page/editor/editor_text_format.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <cmath>

namespace editor_text_format {

namespace {

std::optional<QString> brushHex(const QTextCharFormat &format, QTextFormat::Property property) {
    if (!format.hasProperty(property))
        return std::nullopt;
    const QBrush brush = format.brushProperty(property);
    // A NoBrush brush still reports a colour, black by default, which would otherwise be saved as
    // "#000000".
    if (brush.style() == Qt::NoBrush)
        return std::nullopt;
    return hexOf(brush.color());
}

// Returns true for an empty view, so the caller checks the length first.
bool isHex(QStringView digits) {
    for (QChar c : digits) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> hexOf(const QColor &color) {
    if (!color.isValid() || color.alpha() == 0)
        return std::nullopt;
    // The mask drops alpha, so half-transparent red becomes "#FF0000". Padding to six digits keeps
    // blue as "#0000FF" instead of "#FF".
    return QStringLiteral("#%1").arg(color.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

std::optional<QColor> colorOfHex(const QVariant &value) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString().trimmed();
    // This is only a view into text, which must stay alive while digits is used.
    const QStringView digits = text.startsWith(u'#') ? QStringView(text).sliced(1) : text;
    if ((digits.size() != 6 && digits.size() != 8) || !isHex(digits))
        return std::nullopt;
    // Taking the last six digits skips a leading alpha: "#80FF0000" gives opaque red.
    return QColor::fromRgb(QRgb(digits.right(6).toUInt(nullptr, 16)));
}

QVariantMap attributesOf(const QTextCharFormat &format) {
    QVariantMap attributes;
    // Weights from DemiBold up count as bold, but setAttribute writes Bold, so a DemiBold run
    // comes back heavier after a round trip.
    if (format.fontWeight() >= QFont::DemiBold)
        attributes.insert(bold, true);
    if (format.fontItalic())
        attributes.insert(italic, true);
    if (format.fontUnderline())
        attributes.insert(underline, true);
    if (const std::optional<QString> hex = brushHex(format, QTextFormat::ForegroundBrush))
        attributes.insert(color, *hex);
    if (const std::optional<QString> hex = brushHex(format, QTextFormat::BackgroundBrush))
        attributes.insert(background, *hex);
    return attributes;
}

void setAttribute(QTextCharFormat &format, const QString &key, const QVariant &value) {
    if (key == bold) {
        format.setFontWeight(QFont::Bold);
    } else if (key == italic) {
        format.setFontItalic(true);
    } else if (key == underline) {
        format.setFontUnderline(true);
    } else if (key == color || key == background) {
        const std::optional<QColor> colour = colorOfHex(value);
        // An unreadable colour removes the one already in the format, so no earlier colour stays
        // behind under the new value.
        if (!colour) {
            clearAttribute(format, key);
            return;
        }
        if (key == color)
            format.setForeground(*colour);
        else
            format.setBackground(*colour);
    }
}

void clearAttribute(QTextCharFormat &format, const QString &key) {
    if (key == bold) {
        format.clearProperty(QTextFormat::FontWeight);
    } else if (key == italic) {
        format.clearProperty(QTextFormat::FontItalic);
    } else if (key == underline) {
        format.clearProperty(QTextFormat::FontUnderline);
        // setFontUnderline keeps its state in the underline style, so clearing FontUnderline alone
        // would leave the text underlined.
        format.clearProperty(QTextFormat::TextUnderlineStyle);
    } else if (key == color) {
        format.clearProperty(QTextFormat::ForegroundBrush);
    } else if (key == background) {
        format.clearProperty(QTextFormat::BackgroundBrush);
    } else if (key == size) {
        // A size can be held as points, pixels or a relative step, so all three go.
        format.clearProperty(QTextFormat::FontPointSize);
        format.clearProperty(QTextFormat::FontPixelSize);
        format.clearProperty(QTextFormat::FontSizeAdjustment);
    }
}

QTextCharFormat charFormatOf(const QVariantMap &attributes) {
    QTextCharFormat format;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        // Only a bool false skips an entry; colour strings pass this test and are checked in
        // setAttribute.
        const bool on = it.value().typeId() != QMetaType::Bool || it.value().toBool();
        if (on)
            setAttribute(format, it.key(), it.value());
    }
    return format;
}

int headingOf(const QVariantMap &lineAttributes) {
    const QVariant value = lineAttributes.value(header);
    // QVariant would convert the string "2" to 2 and true to 1, so both types are refused before
    // the conversion.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::Bool)
        return 0;
    bool ok = false;
    // Fractions are cut before the range check: 2.9 gives level 2, while 0.5 and 7 give 0. A
    // missing key fails the conversion and also gives 0.
    const double number = std::trunc(value.toDouble(&ok));
    return ok && number >= 1 && number <= 6 ? int(number) : 0;
}

QVariantMap lineAttributesOf(const QTextBlockFormat &format) {
    QVariantMap attributes;
    if (format.headingLevel() > 0)
        attributes.insert(header, format.headingLevel());
    return attributes;
}

QTextBlockFormat lineFormat(int headingLevel) {
    QTextBlockFormat format;
    format.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    format.setTopMargin(0);
    format.setBottomMargin(0);
    format.setHeadingLevel(headingLevel);
    return format;
}

} // namespace editor_text_format
