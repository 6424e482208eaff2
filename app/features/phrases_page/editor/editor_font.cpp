#include "features/phrases_page/editor/editor_font.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

namespace {

// The family of the face that draws Chinese text in `font`, as the platform picks it.
QString hanFamilyOf(const QFont &font) {
    QTextLayout layout(QStringLiteral("汉"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.isEmpty() ? QString() : runs.first().rawFont().familyName();
}

} // namespace

QFont editorDisplayFont(const QFont &font, int pixelSize) {
    QFont result = font;
    result.setPixelSize(pixelSize);
    const QString own = QFontInfo(result).family();
    const QString han = hanFamilyOf(result);
    if (!han.isEmpty() && han != own)
        result.setFamilies({own, han});
    return result;
}
