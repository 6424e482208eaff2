#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The small line icons of the voice search pills and the title block, drawn in one colour.
enum class VoiceIcon { search, sparkle, gift, refresh, label, topic };

void paintVoiceIcon(QPainter &painter, const QRectF &box, VoiceIcon icon, const QColor &color);
