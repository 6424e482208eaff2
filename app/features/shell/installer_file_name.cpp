/*
 * Derives a local file name from a download address, and turns a byte count into short text.
 * installerFileName() picks and decodes the last path segment, cleanInstallerBaseName() filters
 * it, and the fixed prefix goes in front.
 */
#include "features/shell/installer_file_name.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
const QString kPrefix = QStringLiteral("诺瓦提词器桌面版_");
constexpr int kMaxBaseLength = 120;

bool isDeviceName(const QString &name) {
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Only the part before the first dot counts: "con.exe" is tested as "con" and matches.
    return device.match(name.section(QLatin1Char('.'), 0, 0).trimmed()).hasMatch();
}
} // namespace

QString cleanInstallerBaseName(const QString &name) {
    // The last piece after either separator, as a path's base name.
    QString base = name.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    QString cleaned;
    for (const QChar c : std::as_const(base)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Format ||
            QStringLiteral("<>:\"|?*").contains(c))
            continue;
        cleaned += c;
    }
    // One pass is not enough: "...." becomes ".." first and "." on the next round.
    while (cleaned.contains(QStringLiteral("..")))
        cleaned.replace(QStringLiteral(".."), QStringLiteral("."));
    // Windows drops trailing dots and blanks; a leading dot would hide the file.
    static const QRegularExpression edges(QStringLiteral("^[.\\s]+|[.\\s]+$"));
    cleaned.remove(edges);
    if (isDeviceName(cleaned))
        cleaned.prepend(QLatin1Char('_'));
    // The end of the name is kept, since that is where the extension stands.
    if (cleaned.size() > kMaxBaseLength)
        cleaned = cleaned.right(kMaxBaseLength);
    return cleaned;
}

QString installerFileName(const QUrl &url) {
    // Kept encoded until the split, so an encoded slash does not cut the segment: "/a/x%2Fs.exe"
    // gives "x%2Fs.exe", decoded "x/s.exe", cleaned "s.exe".
    const QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        return kPrefix + QStringLiteral("installer");
    const QString lastSegment = path.section(QLatin1Char('/'), -1);
    return kPrefix + cleanInstallerBaseName(QUrl::fromPercentEncoding(lastSegment.toUtf8()));
}

// Kilobytes get one decimal and megabytes two: 1536 gives "1.5 KB", 1572864 gives "1.50 MB".
QString formatByteSize(qint64 bytes) {
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1024 * 1024)
        return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 2) + QStringLiteral(" MB");
}
