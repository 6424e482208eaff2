#pragma once

#include <QString>
#include <QUrl>

// Where a downloaded installer is saved inside its download folder: "诺瓦提词器桌面版_" + the
// base name of the address's last path segment ("installer" when the address has no path).
// The base name is cleaned so that it always names a plain file inside that folder, on every
// system: no path separators, no "..", no control or reserved characters, no device names.
QString installerFileName(const QUrl &url);
QString cleanInstallerBaseName(const QString &name);

// "1023 B", "1.0 KB", "1024.0 KB", "1.00 MB".
QString formatByteSize(qint64 bytes);
