#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct MultipartField {
    QString name;
    QString fileName; // empty for a plain field
    bool isFile = false;
    QByteArray body;
};

// Reads a multipart/form-data body as the stand-in receives it. File names arrive with '"',
// '%', '\\', CR and LF percent-encoded and are decoded back.
class MultipartFormParser {
public:
    // An empty list when the content type has no boundary or the body is malformed.
    static QList<MultipartField> parse(const QByteArray &contentType, const QByteArray &body);
    static QString decodeFileName(const QByteArray &quoted);
    // The boundary named by a multipart content type; empty when there is none.
    static QByteArray boundaryOf(const QByteArray &contentType);
    // Reads the name and file name of a part from its header block; false without a name.
    static bool readPartHeaders(const QByteArray &headers, MultipartField *field);
};

// Reads a multipart/form-data body piece by piece as it arrives, never holding it whole: each
// part keeps at most `keptBytes` of its body and counts the rest.
class MultipartStreamReader {
public:
    struct Part {
        MultipartField field; // body: at most keptBytes
        qint64 size = 0;      // the whole body's size
    };

    MultipartStreamReader(const QByteArray &contentType, qsizetype keptBytes);
    void feed(const QByteArray &bytes);
    // The closing delimiter was read.
    bool finished() const { return state_ == State::epilogue; }
    bool failed() const { return state_ == State::failed; }
    const QList<Part> &parts() const { return parts_; }

private:
    enum class State { preamble, afterDelimiter, headers, body, epilogue, failed };
    bool step();
    void append(const QByteArray &bytes);

    QByteArray dashBoundary_; // "--" + boundary
    QByteArray delimiter_;    // CRLF "--" + boundary
    qsizetype keptBytes_;
    State state_ = State::preamble;
    QByteArray pending_;
    QList<Part> parts_;
};
