#pragma once

#include <QString>
#include <QStringList>

// Documents made at test time by the office suite (Debian's libreoffice-writer-nogui): small
// HTML pages written by the test and converted headless to PDF or Word files.
class OfficeDocuments {
public:
    // folder: where the pages, the converted files and the suite's own profile go.
    explicit OfficeDocuments(const QString &folder);

    static QString soffice(); // empty when the suite is not installed

    // Writes `<name>.html` with the body's markup and converts it to each format ("pdf",
    // "docx"); yields the paths of the converted files in the same order, empty on failure.
    QStringList fromHtml(const QString &name, const QString &bodyHtml, const QStringList &formats);

private:
    QString folder_;
};
