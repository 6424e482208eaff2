/*
 * Turns a small HTML body into files of other formats by running the office suite once per format.
 * fromHtml writes the page into the folder, starts the program that soffice() finds on the PATH,
 * and collects the output paths in the order asked. The first step that fails ends the work with
 * an empty list, even if earlier formats were already written.
 */
#include "office_documents.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {
QString filterOf(const QString &format) {
    return format == u"docx" ? QStringLiteral("docx:MS Word 2007 XML") : format;
}
} // namespace

OfficeDocuments::OfficeDocuments(const QString &folder)
    : folder_(folder) {}

QString OfficeDocuments::soffice() {
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

QStringList OfficeDocuments::fromHtml(const QString &name, const QString &bodyHtml,
                                      const QStringList &formats) {
    const QDir dir(folder_);
    const QString html = dir.filePath(name + QStringLiteral(".html"));
    QFile page(html);
    if (!page.open(QIODevice::WriteOnly))
        return {};
    page.write("<html><head><meta charset=\"utf-8\"></head><body>" + bodyHtml.toUtf8() +
               "</body></html>");
    page.close();
    QStringList made;
    for (const QString &format : formats) {
        QProcess suite;
        suite.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Read as a word-processor document, not a web page, so every format can be written.
        suite.start(soffice(),
                    {QStringLiteral("-env:UserInstallation=file://") +
                         dir.filePath(QStringLiteral("office-profile")),
                     QStringLiteral("--headless"), QStringLiteral("--infilter=HTML (StarWriter)"),
                     QStringLiteral("--convert-to"), filterOf(format), QStringLiteral("--outdir"),
                     folder_, html});
        // Each format has up to two minutes. The kill and second wait matter after a time-out, so
        // that the process has ended before its QProcess is destroyed.
        if (!suite.waitForFinished(120000) || suite.exitCode() != 0) {
            suite.kill();
            suite.waitForFinished();
            return {};
        }
        // The suite names its output after the page: "a.html" converted to "pdf" becomes "a.pdf".
        const QString out = dir.filePath(name + u'.' + format);
        if (!QFile::exists(out))
            return {};
        made << out;
    }
    return made;
}
