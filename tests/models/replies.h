#pragma once

#include <QByteArray>

// Replies of the kind the service sends, one per record type. Kept out of the test sources:
// moc cannot parse some raw string literals spanning lines.
namespace replies {
extern const QByteArray kUser;
QByteArray userInfoReply();
extern const QByteArray kConfig;
extern const QByteArray kBanner;
extern const QByteArray kAsrConfig;
extern const QByteArray kRow;
extern const QByteArray kFolderItem;
extern const QByteArray kCategory;
extern const QByteArray kRandomContent;
QByteArray contentItemReply();
extern const QByteArray kWordItem;
extern const QByteArray kFolder;
extern const QByteArray kLiveWordItem;
extern const QByteArray kTransferResult;
extern const QByteArray kLiveLessonItem;
extern const QByteArray kCoord;
extern const QByteArray kWords;
extern const QByteArray kWordUnits;
QByteArray linesReply();
QByteArray pagesReply();
QByteArray xfOcrReply();
// A first page of two items, as the paged list replies send it.
QByteArray pageReply(const QByteArray &item);
} // namespace replies
