#pragma once

#include <QByteArray>
#include <QString>

// Decodes UTF-8 that arrives in pieces so that any split of the bytes gives the text of the
// whole. Qt's stateful decoder does not: a sequence cut at a piece's end and broken by the next
// piece's first byte swallows that byte (a line end, merging two lines), and a sequence left
// open at the end is dropped without a trace. Here only the open tail of a piece (a lead byte
// and the continuation bytes after it, never a line end) waits for the next piece; everything
// before it is decoded at once, and finish() decodes what still waits, so a cut-off character
// at the very end becomes a replacement character as it would in the whole text. A byte-order
// mark is dropped at the start of the stream only.
class Utf8StreamDecoder {
public:
    // The text of these bytes and of the tail held back from the piece before.
    QString feed(const QByteArray &bytes);
    // At the end of the stream: the text of the tail still held back.
    QString finish();
    // True once any malformed sequence was met (replaced by U+FFFD in the text).
    bool hasError() const { return hasError_; }

private:
    QString decode(const QByteArray &bytes);

    QByteArray tail_;
    bool atStart_ = true;
    bool hasError_ = false;
};
