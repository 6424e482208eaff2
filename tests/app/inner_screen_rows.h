#pragma once

#include <QSize>
#include <QStringList>
#include <QTest>

// Every inner screen at the frame's smallest size and at full HD, as the rows of a test table
// with the columns "route" and "size".
inline void addInnerScreenRows() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<QSize>("size");
    const QStringList routes{QStringLiteral("/home"),
                             QStringLiteral("/phrases"),
                             QStringLiteral("/prompter-console"),
                             QStringLiteral("/course-tutorials"),
                             QStringLiteral("/official-speeches/live"),
                             QStringLiteral("/video-script"),
                             QStringLiteral("/doc-script"),
                             QStringLiteral("/image-ocr"),
                             QStringLiteral("/recover"),
                             QStringLiteral("/sensitive"),
                             QStringLiteral("/entertainment-folder")};
    for (const QString &route : routes)
        for (const QSize size : {QSize(1000, 700), QSize(1920, 1080)})
            QTest::addRow("%s-%dx%d", qPrintable(route.mid(1)), size.width(), size.height())
                << route << size;
}
