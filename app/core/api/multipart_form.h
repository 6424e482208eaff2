#pragma once

#include "core/async/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QHttpMultiPart;
class QObject;

// A multipart/form-data body described by its fields; the parts are built when the request is
// sent, so a body can be sent again (redirect) and files are streamed, not read into memory.
class MultipartForm {
public:
    void addField(const QString &name, const QString &value);
    // fileName empty: the file's base name.
    void addFile(const QString &name, const QString &path, const QString &fileName = {});

    // Fails when a file cannot be opened.
    Result<QHttpMultiPart *> build(QObject *parent) const;

    // The Content-Disposition of a part. Names are written as browsers write them: '"', CR and LF
    // percent-encoded, so a name can never end the header or add one; '\\' is encoded too,
    // since servers differ in whether it escapes; other characters stay UTF-8.
    static QByteArray disposition(const QString &name, const std::optional<QString> &fileName);

private:
    struct Part {
        QString name;
        QString value;
        QString path;
        QString fileName;
        bool isFile = false;
    };
    QList<Part> parts_;
};
