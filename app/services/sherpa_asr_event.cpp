/*
 * Gives an event kind its text; anything but partial reads as endpoint.
 */
#include "services/sherpa_asr_event.h"

QString toString(SherpaAsrEventKind kind) {
    return kind == SherpaAsrEventKind::partial ? QStringLiteral("SherpaAsrEventKind.partial")
                                               : QStringLiteral("SherpaAsrEventKind.endpoint");
}
