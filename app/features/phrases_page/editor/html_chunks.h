#pragma once

#include <QString>
#include <QStringList>

// Cuts a long HTML text into pieces that read the same one by one as the whole does: each
// piece is the head (with its style sheet) and the body's opening tag, followed by a run of the
// body's top-level blocks (a fragment without head and body is cut the same way). Cuts fall only
// after a closing block tag where no container (list, table, division, quote) and no inline element
// is open, outside comments. A text that offers no such place, or is short, stays one piece.
QStringList splitHtmlIntoChunks(const QString &html, qsizetype targetUnits);
