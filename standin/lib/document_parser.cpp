/*
 * Turns the bytes of an uploaded document into text, either as styled paragraphs or as plain
 * lines. The entry point picks a format by file name or leading bytes; PDF and .docx bodies go
 * through an external tool working on a temporary copy, while other bodies are decoded as UTF-8
 * directly. PDF output is cut into lines, and .docx XML is read into paragraphs of runs from which
 * both forms are built. No state is kept between calls, and a failure comes back as a message
 * beside an empty text.
 */
#include "document_parser.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <functional>

namespace {
// Milliseconds one tool run may take; the calling thread blocks for up to this long.
constexpr int kToolMs = 20000;

QString unreadable() {
    return QStringLiteral("文档解析失败，请确认文件未损坏");
}

// Runs a tool on a copy of the upload with an argument list (never a shell) and yields its
// standard output; empty with `error` set when it fails.
QByteArray runOnCopy(const QString &program, const QByteArray &body, const QString &suffix,
                     const std::function<QStringList(const QString &)> &arguments, QString *error) {
    // The directory and the copy in it are deleted when this object leaves scope, on every return
    // path, so the output has to be read before then.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("upload") + suffix);
    QFile copy(path);
    if (!dir.isValid() || !copy.open(QIODevice::WriteOnly) || copy.write(body) != body.size()) {
        *error = unreadable();
        return {};
    }
    // Closing flushes buffered bytes to disk; without it the tool could read a truncated copy.
    copy.close();
    QProcess tool;
    tool.start(program, arguments(path));
    // A tool that is not installed also ends up here, because waitForFinished returns false when
    // the process never started.
    if (!tool.waitForFinished(kToolMs) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        // Matters after a timeout, when the tool is still running on a file about to be deleted.
        tool.kill();
        *error = unreadable();
        return {};
    }
    return tool.readAllStandardOutput();
}

// toHtmlEscaped also turns quotes into entities, which the extract form does not want, so they are
// turned back. A literal "&quot;" in the text survives: its ampersand has already become "&amp;",
// giving "&amp;quot;", which the replacement does not match.
QString escaped(const QString &text) {
    QString out = text.toHtmlEscaped();
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    return out;
}

// Plain lines as the extract form: a paragraph per non-blank line.
QString paragraphs(const QStringList &lines) {
    QString form;
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            form += QStringLiteral("<p>") + escaped(line) + QStringLiteral("</p>");
    return form;
}

// Form feeds count as line ends, so a page break never joins two lines. Windows line ends are
// unified first to leave no stray "\r" at the end of a line.
QStringList linesOf(const QString &text) {
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\f', u'\n');
    return unified.split(u'\n');
}

// Drops blank lines but keeps the indentation of the others: the trimmed copy serves only for the
// test.
QString plainOf(const QStringList &lines) {
    QStringList kept;
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            kept << line;
    return kept.join(u'\n');
}

// One run of a .docx paragraph with the styles the extract form keeps.
struct Run {
    QString text;
    bool bold = false;
    bool underline = false;
    QString color; // "RRGGBB" or empty

    // Tags nest in a fixed order, colour innermost and bold outermost: a bold red "Hi" becomes
    // <b><span style="color:#FF0000">Hi</span></b>. The text is escaped first, so the added tags
    // stay intact.
    QString form() const {
        QString out = escaped(text);
        if (!color.isEmpty())
            out = QStringLiteral("<span style=\"color:#%1\">").arg(color) + out +
                  QStringLiteral("</span>");
        if (underline)
            out = QStringLiteral("<u>") + out + QStringLiteral("</u>");
        if (bold)
            out = QStringLiteral("<b>") + out + QStringLiteral("</b>");
        return out;
    }
};

// A toggle element without a value means on, so <w:b/> is bold while <w:b w:val="0"/> is not;
// "none" is how an underline is switched off.
bool switchedOn(const QXmlStreamReader &xml) {
    const QString value = xml.attributes().value(QStringLiteral("w:val")).toString();
    return value.isEmpty() || (value != u"0" && value != u"false" && value != u"none");
}

// The paragraphs of word/document.xml, each a list of runs.
QList<QList<Run>> docxParagraphs(const QByteArray &xmlText) {
    QList<QList<Run>> paragraphs;
    QXmlStreamReader xml(xmlText);
    // Reused for each run and reset at every w:r start. The reset also discards what paragraph
    // properties left here before the first run, such as a bold mark or a tab stop, which use the
    // same element names.
    Run run;
    bool inText = false;
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.qualifiedName();
        if (xml.isStartElement()) {
            if (name == u"w:p")
                paragraphs.append(QList<Run>());
            else if (name == u"w:r")
                run = Run();
            else if (name == u"w:b")
                run.bold = switchedOn(xml);
            else if (name == u"w:u")
                run.underline = switchedOn(xml);
            else if (name == u"w:color") {
                const QString value = xml.attributes().value(QStringLiteral("w:val")).toString();
                // Black and values that are not six characters long, such as "auto", count as no
                // colour, so ordinary text gets no span.
                run.color = value.size() == 6 && value != u"000000" ? value.toUpper() : QString();
            } else if (name == u"w:t")
                inText = true;
            else if ((name == u"w:tab" || name == u"w:br") && !paragraphs.isEmpty())
                run.text += name == u"w:tab" ? QStringLiteral("\t") : QStringLiteral(" ");
        } else if (xml.isEndElement()) {
            if (name == u"w:t")
                inText = false;
            else if (name == u"w:r" && !paragraphs.isEmpty() && !run.text.isEmpty())
                paragraphs.last().append(run);
        } else if (xml.isCharacters() && inText) {
            // Appended rather than assigned, since the reader may deliver one text element in
            // several pieces and a run may hold several text elements, tabs and breaks.
            run.text += xml.text();
        }
    }
    // Malformed XML yields no paragraphs at all, not the ones read before the error.
    return xml.hasError() ? QList<QList<Run>>() : paragraphs;
}
} // namespace

// Chooses the format in a fixed order: empty bodies and .doc names are refused first, then PDF,
// then .docx, and the rest is text. A matching name or matching leading bytes is enough, so a PDF
// named "notes.txt" is still read as a PDF. The ".doc" test does not catch ".docx", as it compares
// the end of the name.
StandinDocumentParser::Outcome
StandinDocumentParser::parse(const QString &fileName, const QByteArray &body, bool keepStyle) {
    const QString name = fileName.toLower();
    if (body.isEmpty())
        return {{}, QStringLiteral("文件为空")};
    if (name.endsWith(QStringLiteral(".doc")))
        return {{}, QStringLiteral("暂不支持 .doc 格式，请另存为 .docx 后上传")};
    if (name.endsWith(QStringLiteral(".pdf")) || body.startsWith("%PDF"))
        return parsePdf(body, keepStyle);
    if (name.endsWith(QStringLiteral(".docx")) || body.startsWith("PK\x03\x04"))
        return parseDocx(body, keepStyle);
    return parseText(body, keepStyle);
}

StandinDocumentParser::Outcome StandinDocumentParser::parsePdf(const QByteArray &body,
                                                               bool keepStyle) {
    // Reached when only the name says PDF; the more precise message is given without starting the
    // tool.
    if (!body.startsWith("%PDF"))
        return {{}, QStringLiteral("文件不是有效的 PDF 文档")};
    QString error;
    const QByteArray out = runOnCopy(
        QStringLiteral("pdftotext"), body, QStringLiteral(".pdf"),
        [](const QString &path) {
            // The final "-" sends the text to standard output, where runOnCopy collects it; -q
            // keeps messages quiet and -nopgbrk leaves out form feeds between pages.
            return QStringList{QStringLiteral("-q"),
                               QStringLiteral("-enc"),
                               QStringLiteral("UTF-8"),
                               QStringLiteral("-nopgbrk"),
                               path,
                               QStringLiteral("-")};
        },
        &error);
    if (!error.isEmpty())
        return {{}, error};
    const QStringList lines = linesOf(QString::fromUtf8(out));
    return {keepStyle ? paragraphs(lines) : plainOf(lines), {}};
}

StandinDocumentParser::Outcome StandinDocumentParser::parseDocx(const QByteArray &body,
                                                                bool keepStyle) {
    QString error;
    const QByteArray xml = runOnCopy(
        QStringLiteral("unzip"), body, QStringLiteral(".docx"),
        [](const QString &path) {
            // -p writes just the named archive member to standard output, and -qq keeps unzip's
            // own messages out of the XML.
            return QStringList{QStringLiteral("-p"), QStringLiteral("-qq"), path,
                               QStringLiteral("word/document.xml")};
        },
        &error);
    if (!error.isEmpty() || xml.isEmpty())
        return {{}, unreadable()};
    QStringList plain;
    QString form;
    for (const QList<Run> &paragraph : docxParagraphs(xml)) {
        QString line, styled;
        for (const Run &run : paragraph) {
            line += run.text;
            styled += run.form();
        }
        // Blankness is judged on the unstyled text, because the styled form of a blank run can
        // still contain tags.
        if (line.trimmed().isEmpty())
            continue;
        plain << line;
        form += QStringLiteral("<p>") + styled + QStringLiteral("</p>");
    }
    return {keepStyle ? form : plain.join(u'\n'), {}};
}

StandinDocumentParser::Outcome StandinDocumentParser::parseText(const QByteArray &body,
                                                                bool keepStyle) {
    const QString text = QString::fromUtf8(body);
    // Without styles the text is returned as it came, blank lines and line ends included, unlike
    // the PDF and .docx paths.
    return {keepStyle ? paragraphs(linesOf(text)) : text, {}};
}
