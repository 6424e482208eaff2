#pragma once

#include <QByteArray>
#include <QString>

// The stand-in's document parser: real PDFs through poppler's pdftotext, Word 2007 documents
// (.docx) through their XML, plain text as UTF-8. With keepStyle the text comes back in the
// extract form (one <p> per paragraph, bold, underline and colours of .docx runs kept, the
// text's own "<", ">" and "&" as entities); without it as plain lines.
class StandinDocumentParser {
public:
    struct Outcome {
        QString text;
        QString error; // the service's message when the document cannot be read
    };

    static Outcome parse(const QString &fileName, const QByteArray &body, bool keepStyle);

private:
    static Outcome parsePdf(const QByteArray &body, bool keepStyle);
    static Outcome parseDocx(const QByteArray &body, bool keepStyle);
    static Outcome parseText(const QByteArray &body, bool keepStyle);
};
