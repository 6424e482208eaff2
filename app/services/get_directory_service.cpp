/*
 * Looks up the documents folder at once and returns an already completed future holding the path
 * or a failure.
 */
#include "services/get_directory_service.h"

#include <QStandardPaths>

Future<QString> GetDirectoryService::getAppDocumentsDirectory() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        return Future<QString>::ready(fail(QStringLiteral("the documents folder is unknown")));
    return Future<QString>::ready(folder);
}
