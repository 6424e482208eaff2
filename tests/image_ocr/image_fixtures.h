#pragma once

#include <QString>
#include <QStringList>

// Pictures the image tool's tests make at test time.
namespace ImageFixtures {
// A PNG of the lines printed in black on white with the system's CJK font; the lines also go
// into the file's text "lines" (a JSON list), which the stand-in's recognition reads back.
QString printedLines(const QString &path, const QStringList &lines);
// A PNG whose header claims width x height pixels and holds no picture data: the size is known
// before a pixel is decoded.
QString claimedSize(const QString &path, quint32 width, quint32 height);
QString bytes(const QString &path, const QByteArray &content);
} // namespace ImageFixtures
