/*
 * Reads multipart form bodies in two ways: at once from a complete body, or piece by piece as
 * bytes arrive. Both share the boundary and part header reading. The streaming reader buffers
 * unread bytes and runs a state machine over them, from preamble through delimiter, headers and
 * body to the epilogue, storing only a limited beginning of each part while counting its full
 * size. Malformed input gives an empty list in the first case and a final failed state in the
 * second.
 */
#include "multipart_form_parser.h"

namespace {
constexpr qsizetype kMaxPartHeaderBytes = 16 * 1024;

// The value of key="…" in a Content-Disposition header, without its quotes.
QByteArray quotedParameter(const QByteArray &header, const QByteArray &key) {
    // The leading "; " keeps a search for name from matching inside filename="…".
    const QByteArray needle = "; " + key + "=\"";
    const int at = header.indexOf(needle);
    if (at < 0)
        return {};
    const int start = at + needle.size();
    const int end = header.indexOf('"', start);
    return end < 0 ? QByteArray() : header.mid(start, end - start);
}

bool parsePart(const QByteArray &part, MultipartField *field) {
    const int split = part.indexOf("\r\n\r\n");
    if (split < 0 || !MultipartFormParser::readPartHeaders(part.left(split), field))
        return false;
    field->body = part.mid(split + 4);
    return true;
}
} // namespace

// Only Content-Disposition matters; other part headers are skipped. A part counts as a file as
// soon as the filename parameter is present, even with an empty value. Returns false when no
// non-empty name was found, which callers treat as malformed input.
bool MultipartFormParser::readPartHeaders(const QByteArray &headers, MultipartField *field) {
    for (const QByteArray &line : headers.split('\n')) {
        // Trimming also removes the "\r" left by splitting at "\n".
        const QByteArray header = line.trimmed();
        if (!header.toLower().startsWith("content-disposition:"))
            continue;
        field->name = QString::fromUtf8(quotedParameter(header, "name"));
        field->isFile = header.contains("; filename=\"");
        field->fileName = decodeFileName(quotedParameter(header, "filename"));
    }
    return !field->name.isEmpty();
}

// Takes what follows "boundary=" up to the next ";" and strips surrounding quotes:
// multipart/form-data; boundary="abc"; x=1 gives abc. Empty when there is none.
QByteArray MultipartFormParser::boundaryOf(const QByteArray &contentType) {
    const int at = contentType.indexOf("boundary=");
    if (at < 0)
        return {};
    QByteArray boundary = contentType.mid(at + 9);
    const int end = boundary.indexOf(';');
    if (end >= 0)
        boundary.truncate(end);
    boundary = boundary.trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    return boundary;
}

// Percent escapes are resolved to bytes before the UTF-8 decoding, so a character escaped as
// several bytes comes out whole; "a%20b.txt" becomes "a b.txt".
QString MultipartFormParser::decodeFileName(const QByteArray &quoted) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(quoted));
}

// All or nothing: a part without a valid header or without a following delimiter discards the
// fields already read. Text before the first delimiter is skipped.
QList<MultipartField> MultipartFormParser::parse(const QByteArray &contentType,
                                                 const QByteArray &body) {
    const QByteArray boundary = boundaryOf(contentType);
    if (boundary.isEmpty())
        return {};
    const QByteArray delimiter = "--" + boundary;
    QList<MultipartField> fields;
    int position = body.indexOf(delimiter);
    while (position >= 0) {
        const int start = position + delimiter.size();
        // Two dashes right after a delimiter mark the closing one.
        if (body.mid(start, 2) == "--")
            break;
        const int next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            return {};
        MultipartField field;
        // The 2 skips the line end after the delimiter. With boundary X at position 0, start is 3
        // and the part begins at 5.
        if (!parsePart(body.mid(start + 2, next - start - 2), &field))
            return {};
        fields.append(field);
        // Steps over the line end only, so that position points at the next delimiter itself.
        position = next + 2;
    }
    return fields;
}

MultipartStreamReader::MultipartStreamReader(const QByteArray &contentType, qsizetype keptBytes)
    : keptBytes_(keptBytes) {
    const QByteArray boundary = MultipartFormParser::boundaryOf(contentType);
    if (boundary.isEmpty()) {
        state_ = State::failed;
        return;
    }
    dashBoundary_ = "--" + boundary;
    // The line end before a delimiter belongs to it and not to the part's body. The first
    // delimiter may open the body without one, hence the separate dashBoundary_.
    delimiter_ = "\r\n" + dashBoundary_;
}

// Accepts pieces cut at any place. Input after the closing delimiter or a failure is ignored;
// parts read before a failure stay in parts_.
void MultipartStreamReader::feed(const QByteArray &bytes) {
    if (state_ == State::failed || state_ == State::epilogue)
        return;
    pending_ += bytes;
    while (step()) {
    }
}

// Counts every byte but stores only up to keptBytes_: with a limit of 10, pieces of 8 and 5 bytes
// leave a body of 10 and a size of 13. Needs a part in parts_, which the headers state adds before
// moving on to the body.
void MultipartStreamReader::append(const QByteArray &bytes) {
    Part &part = parts_.last();
    part.size += bytes.size();
    const qsizetype room = keptBytes_ - part.field.body.size();
    if (room > 0)
        part.field.body += bytes.left(room);
}

// One step of the reader over what is pending; false when it needs more bytes (or is done).
bool MultipartStreamReader::step() {
    switch (state_) {
    case State::preamble: {
        const qsizetype at = pending_.indexOf(dashBoundary_);
        if (at < 0) {
            // Keeps one byte less than the delimiter's length, as it may have begun at the end of
            // this piece.
            pending_ = pending_.right(dashBoundary_.size() - 1);
            return false;
        }
        pending_.remove(0, at + dashBoundary_.size());
        state_ = State::afterDelimiter;
        return true;
    }
    case State::afterDelimiter:
        // Both bytes are needed to tell a closing "--" from the line end that opens another part.
        if (pending_.size() < 2)
            return false;
        if (pending_.startsWith("--")) {
            state_ = State::epilogue;
            pending_.clear();
            return false;
        }
        if (!pending_.startsWith("\r\n")) {
            state_ = State::failed;
            return false;
        }
        pending_.remove(0, 2);
        state_ = State::headers;
        return true;
    case State::headers: {
        const qsizetype end = pending_.indexOf("\r\n\r\n");
        if (end < 0) {
            // Bounds what is buffered while the blank line ending the headers has not arrived.
            if (pending_.size() > kMaxPartHeaderBytes)
                state_ = State::failed;
            return false;
        }
        Part part;
        if (!MultipartFormParser::readPartHeaders(pending_.left(end), &part.field)) {
            state_ = State::failed;
            return false;
        }
        parts_.append(part);
        pending_.remove(0, end + 4);
        state_ = State::body;
        return true;
    }
    case State::body: {
        const qsizetype at = pending_.indexOf(delimiter_);
        if (at < 0) {
            // The delimiter may begin in the last bytes: keep them for the next piece.
            const qsizetype safe = pending_.size() - (delimiter_.size() - 1);
            // With a 5-byte delimiter and 100 pending bytes, 96 go to the part and 4 wait; with 4
            // or fewer pending, nothing moves yet.
            if (safe > 0) {
                append(pending_.left(safe));
                pending_.remove(0, safe);
            }
            return false;
        }
        append(pending_.left(at));
        pending_.remove(0, at + delimiter_.size());
        state_ = State::afterDelimiter;
        return true;
    }
    case State::epilogue:
    case State::failed:
        return false;
    }
    return false;
}
