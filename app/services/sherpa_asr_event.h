#pragma once

#include <QMetaType>
#include <QString>

enum class SherpaAsrEventKind { partial, endpoint };

// "SherpaAsrEventKind.partial" / "SherpaAsrEventKind.endpoint".
QString toString(SherpaAsrEventKind kind);

// A recognised text of the current utterance: growing while it is spoken, final at its end.
struct SherpaAsrEvent {
    SherpaAsrEventKind kind = SherpaAsrEventKind::partial;
    QString text;
};

Q_DECLARE_METATYPE(SherpaAsrEvent)
