/*
 * Cuts incoming bytes at sample boundaries: pushes of 3 and 5 bytes leave as 2 and 6. end() takes
 * effect once and drops a leftover byte.
 */
#include "services/record_stream.h"

void RecordStream::push(const QByteArray &bytes) {
    if (ended_ || bytes.isEmpty())
        return;
    QByteArray chunk = carry_ + bytes;
    carry_.clear();
    if (chunk.size() % 2) {
        carry_ = chunk.right(1);
        chunk.chop(1);
    }
    if (!chunk.isEmpty())
        emit data(chunk);
}

void RecordStream::end(const QString &error) {
    if (ended_)
        return;
    ended_ = true;
    carry_.clear();
    if (!error.isEmpty())
        emit this->error(error);
    emit done();
}
