#include "features/phrases_page/editor/editor_html_reader.h"

#include "features/phrases_page/editor/editor_text_format.h"
#include "features/phrases_page/editor/html_chunks.h"
#include "features/phrases_page/editor/safe_text_document.h"

#include <QTextBlock>
#include <QTextList>
#include <QThread>

#include <future>
#include <vector>

namespace {

const QChar lineSeparator(QChar::LineSeparator);
const QChar objectReplacement(QChar::ObjectReplacementCharacter);

void appendText(QList<EditorOperation> &operations, const QString &text,
                const QVariantMap &attributes) {
    if (text.isEmpty())
        return;
    if (!operations.isEmpty() && operations.last().attributes == attributes &&
        operations.last().text != u"\n" && !operations.last().text.endsWith(u'\n')) {
        operations.last().text += text;
        return;
    }
    operations.append({text, QVariant(), attributes});
}

QVariantMap lineAttributes(const QTextBlock &block) {
    QVariantMap attributes = editor_text_format::lineAttributesOf(block.blockFormat());
    if (const QTextList *list = block.textList()) {
        const int style = list->format().style();
        const bool ordered =
            style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha ||
            style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman ||
            style == QTextListFormat::ListUpperRoman;
        attributes.insert(QStringLiteral("list"),
                          ordered ? QStringLiteral("ordered") : QStringLiteral("bullet"));
    }
    return attributes;
}

QList<EditorOperation> readChunk(const QString &html) {
    SafeTextDocument document;
    document.setHtml(html);
    QList<EditorOperation> operations;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QList<QTextFragment> fragments;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().isValid())
                fragments.append(it.fragment());
        }
        for (qsizetype i = 0; i < fragments.size(); ++i) {
            QString text = fragments[i].text();
            text.remove(objectReplacement);
            if (i == fragments.size() - 1 && text.endsWith(lineSeparator))
                text.chop(1);
            text.replace(lineSeparator, u'\n');
            appendText(operations, text,
                       editor_text_format::attributesOf(fragments[i].charFormat()));
        }
        operations.append({QStringLiteral("\n"), QVariant(), lineAttributes(block)});
    }
    return operations;
}

} // namespace

QList<EditorOperation>
htmlToEditorOperations(const QString &html, qsizetype chunkUnits,
                       const std::function<QString(const QString &)> &prepare) {
    const auto read = [&prepare](const QString &piece) {
        return readChunk(prepare ? prepare(piece) : piece);
    };
    const QStringList chunks = splitHtmlIntoChunks(html, chunkUnits);
    if (chunks.size() == 1)
        return read(html);
    const int workers = std::clamp(QThread::idealThreadCount(), 1, 8);
    std::vector<QList<EditorOperation>> parts(chunks.size());
    std::vector<std::future<void>> running;
    std::atomic<qsizetype> next = 0;
    for (int i = 0; i < workers; ++i) {
        running.push_back(std::async(std::launch::async, [&] {
            for (qsizetype index = next++; index < chunks.size(); index = next++)
                parts[index] = read(chunks[index]);
        }));
    }
    for (std::future<void> &worker : running)
        worker.get();
    QList<EditorOperation> operations;
    for (const QList<EditorOperation> &part : parts)
        operations += part;
    return operations;
}
