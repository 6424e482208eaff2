#pragma once

#include "realtime/sse_script.h"

#include <QString>
#include <QStringList>

#include <optional>

// Named event-stream scripts for the interaction streams, for tests and for the stand-in's
// command line ("--sse-script <path>=<name>"):
//   endless          "message" pieces at 100 per second, never ending
//   error-mid-stream a start, two pieces, an "error" event, then done
//   abort            a start and a piece, then the connection breaks
//   http-500         status 500 with a short body
//   empty            status 200 and no body at all
//   markup           pieces holding markup and entities, which must show as typed
//   huge-line        one "message" line of a little more than 1 MB (CJK text)
//   late-first-byte  the status line only after 1.5 s, then a short stream
//   hold             a start and a piece, then silence with the connection open
namespace SseScriptCatalogue {

QStringList names();
std::optional<SseScript> byName(const QString &name);

// Named chat-bot answers, for tests and for "--bot-script <name>":
//   bot-hold        created, one delta "第一段", then silence with the connection open
//   bot-break       created, "第一段", half a delta, then the connection breaks
//   bot-non-string  created, "第一段", deltas whose content is a number, an array, an object
//                   and null, then "第二段" and the end
QStringList botNames();
std::optional<SseScript> botByName(const QString &name);

// The text of each piece of the endless stream ("第N句。"); the Nth piece counts from 0.
QString endlessPiece(int n);

} // namespace SseScriptCatalogue
