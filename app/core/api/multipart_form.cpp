/*
 * Collects form fields and files as plain descriptions and turns them into a Qt multipart body on
 * demand. Files are opened only in build(), so each call gives a new body that reads them from the
 * start.
 */
#include "core/api/multipart_form.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>

namespace {
QByteArray quoted(const QString &text) {
    QByteArray bytes = text.toUtf8();
    // '%' has to be replaced first; later it would also hit the escapes added here and turn %22
    // into %2522. So a"b becomes a%22b, and 5% becomes 5%25.
    bytes.replace('%', "%25")
        .replace('"', "%22")
        .replace('\r', "%0D")
        .replace('\n', "%0A")
        .replace('\\', "%5C");
    return '"' + bytes + '"';
}
} // namespace

void MultipartForm::addField(const QString &name, const QString &value) {
    parts_.append({name, value, {}, {}, false});
}

void MultipartForm::addFile(const QString &name, const QString &path, const QString &fileName) {
    parts_.append(
        {name, {}, path, fileName.isEmpty() ? QFileInfo(path).fileName() : fileName, true});
}

QByteArray MultipartForm::disposition(const QString &name, const std::optional<QString> &fileName) {
    QByteArray header = "form-data; name=" + quoted(name);
    if (fileName)
        header += "; filename=" + quoted(*fileName);
    return header;
}

Result<QHttpMultiPart *> MultipartForm::build(QObject *parent) const {
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType, parent);
    for (const Part &part : parts_) {
        QHttpPart httpPart;
        if (!part.isFile) {
            httpPart.setRawHeader("Content-Disposition", disposition(part.name, std::nullopt));
            httpPart.setBody(part.value.toUtf8());
            multiPart->append(httpPart);
            continue;
        }
        // The body owns the file, which must stay open until the body has been sent.
        auto *file = new QFile(part.path, multiPart);
        if (!file->open(QIODevice::ReadOnly)) {
            // The text is taken before the delete, which destroys this file and those opened for
            // earlier parts.
            const QString error =
                QStringLiteral("无法读取文件 %1：%2").arg(part.path, file->errorString());
            delete multiPart;
            return fail(error);
        }
        httpPart.setRawHeader("Content-Disposition", disposition(part.name, part.fileName));
        httpPart.setRawHeader("Content-Type",
                              QMimeDatabase()
                                  .mimeTypeForFile(part.path, QMimeDatabase::MatchExtension)
                                  .name()
                                  .toUtf8());
        httpPart.setBodyDevice(file);
        multiPart->append(httpPart);
    }
    return multiPart;
}
