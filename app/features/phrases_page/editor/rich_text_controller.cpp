/*
 * Turns loads, pastes and formatting commands into edits of one QTextDocument and reads the
 * document back as attributed text. Inserted text goes through one routine that splits it at line
 * breaks. Replacements wrap that routine in a single edit block, while loads wrap it in beginLoad
 * and endLoad with the undo history off. Headings live in block formats and the other attributes
 * in character formats, so "header" takes its own path. The shared cursor_ holds both the
 * selection and the style for text typed next. Commands publish a new cursor through
 * replaceCursor, and the view's own cursor comes in through syncFromView without being signalled
 * back.
 */
#include "features/phrases_page/editor/rich_text_controller.h"

#include "features/phrases_page/editor/editor_html_reader.h"
#include "features/phrases_page/editor/editor_text_format.h"
#include "features/phrases_page/editor/idle_text_layout.h"
#include "features/phrases_page/editor/safe_text_document.h"
#include "features/phrases_page/manuscript/manuscript_rich_text_codec.h"

#include <QMimeData>
#include <QTextBlock>

#include <array>
#include <utility>
#include <vector>

using namespace editor_text_format;

namespace {

// Changes larger than this are made with the layout paused (a paste of a long document).
constexpr int bulkChangeUnits = 64 * 1024;

// A stretch of text and the complete format it is to get. Formatting moves no text, so the
// positions stay valid while earlier pieces are applied.
struct FormattedPiece {
    int position;
    int length;
    QTextCharFormat format;
};

// Length in UTF-16 units, the unit of document positions. A "\n" counts as one, like the block
// separator it becomes, so a start position plus this sum is the position behind the inserted
// text.
int textLength(const QList<EditorOperation> &operations) {
    int length = 0;
    for (const EditorOperation &operation : operations)
        length += int(operation.text.size());
    return length;
}

// Line breaks alone do not count as text, but a space does: "\n\n" gives false and " \n" gives
// true.
bool holdsText(const QList<EditorOperation> &operations) {
    for (const EditorOperation &operation : operations) {
        for (QChar c : operation.text) {
            if (c != u'\n')
                return true;
        }
    }
    return false;
}

QList<EditorOperation> plainTextOperations(QString text, const QVariantMap &attributes) {
    // The pair has to go first. If lone "\r" were replaced before it, "a\r\nb" would become
    // "a\n\nb" and gain an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return {{text, QVariant(), attributes}};
}

// Keeps the keys whose values agree in both maps.
void intersect(QVariantMap &common, const QVariantMap &other) {
    for (auto it = common.begin(); it != common.end();) {
        // A key missing from the other map yields an invalid QVariant there, which differs from
        // the stored value, so the key is dropped.
        if (other.value(it.key()) != it.value())
            it = common.erase(it);
        else
            ++it;
    }
}

} // namespace

// document_ is declared before cursor_ in the class and is therefore built first; the cursor needs
// it to exist.
RichTextController::RichTextController(QObject *parent)
    : QObject(parent)
    , document_(new SafeTextDocument(this))
    , cursor_(document_) {
    // The first line gets its format with the history off, so a new document has nothing to undo.
    // The signal is connected afterwards and does not report this setup.
    document_->setUndoRedoEnabled(false);
    cursor_.setBlockFormat(lineFormat(0));
    document_->setUndoRedoEnabled(true);
    connect(document_, &QTextDocument::contentsChanged, this, [this] {
        // A load reports itself once through replaceCursor in endLoad, so its own document changes
        // are held back here.
        if (loading_)
            return;
        Q_EMIT contentChanged();
        Q_EMIT changed();
    });
}

RichTextController::~RichTextController() = default;

QString RichTextController::internalCopyFormat() {
    return QStringLiteral("application/x-norva-editor-copy");
}

// ---- loading and reading ----

void RichTextController::loadManuscript(const QString &manuscript) {
    loadDocument(ManuscriptRichTextCodec::decodeToDocument(manuscript));
}

// The operation carries no attributes, so the text comes in unstyled. An empty text leaves the
// single empty line that beginLoad made.
void RichTextController::loadPlainText(const QString &text) {
    beginLoad();
    QTextCursor cursor(document_);
    QList<EditorOperation> operations = plainTextOperations(text, {});
    insertOperations(cursor, operations);
    endLoad();
}

void RichTextController::loadDocument(const EditorDocument &document) {
    beginLoad();
    QTextCursor cursor(document_);
    QList<EditorOperation> operations = document.operations();
    // The document's own last line break ends the last line instead of opening a new one.
    if (!operations.isEmpty() && !operations.last().isEmbed() &&
        operations.last().text.endsWith(u'\n')) {
        EditorOperation last = operations.takeLast();
        // Only the break is cut off, and text before it stays: "a\nb\n" becomes "a\nb". A last
        // operation that was just "\n" vanishes, and its attributes still reach the line through
        // setBlockFormat below.
        last.text.chop(1);
        if (!last.text.isEmpty())
            operations.append({last.text, QVariant(), last.attributes});
        insertOperations(cursor, operations);
        // The removed break carried the heading of the last line, so it is set directly. For
        // "Title" followed by "\n" with header 1, the result is one line at level 1.
        cursor.setBlockFormat(lineFormat(headingOf(last.attributes)));
    } else {
        insertOperations(cursor, operations);
    }
    endLoad();
}

// Must be paired with endLoad: it leaves the history off, the edit block open and the change
// signals held back.
void RichTextController::beginLoad() {
    loading_ = true;
    document_->setUndoRedoEnabled(false);
    // Emptied inside the edit block, the document is laid out as a new one: the view lays
    // out what it shows first and the rest step by step.
    QTextCursor(document_).beginEditBlock();
    document_->clear();
    QTextCursor(document_).setBlockFormat(lineFormat(0));
}

void RichTextController::endLoad() {
    // The order matters. Closing the block reports the change while loading_ is still set, so no
    // contentChanged goes out. The history comes back after the block is closed, so the load is
    // not recorded, and the modified flag is cleared last of the document's states.
    QTextCursor(document_).endEditBlock();
    document_->setUndoRedoEnabled(true);
    document_->setModified(false);
    loading_ = false;
    replaceCursor(QTextCursor(document_));
}

EditorDocument RichTextController::editorDocument() const {
    EditorDocument result;
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            // Embedded objects are dropped, and a Shift+Enter break becomes "\n" carrying the
            // run's attributes. The line's own attributes go on the separate "\n" added after the
            // runs, the last line included, which is the break loadDocument takes off again.
            QString text = fragment.text();
            text.remove(QChar::ObjectReplacementCharacter);
            text.replace(QChar::LineSeparator, u'\n');
            result.insertText(text, attributesOf(fragment.charFormat()));
        }
        result.insertText(QStringLiteral("\n"), lineAttributesOf(block.blockFormat()));
    }
    return result;
}

QString RichTextController::manuscript() const {
    return ManuscriptRichTextCodec::encodeFromDocument(editorDocument());
}

QString RichTextController::plainText() const {
    // The raw text leaves out the separator of the last block, so the final "\n" is added by hand;
    // an empty document gives "\n". Unlike toPlainText, it keeps non-breaking spaces as they are.
    QString text = document_->toRawText();
    text.remove(QChar::ObjectReplacementCharacter);
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    text += u'\n';
    return text;
}

bool RichTextController::isEmpty() const {
    return document_->isEmpty();
}

bool RichTextController::isModified() const {
    return document_->isModified();
}

// ---- selection and style ----

void RichTextController::setSelection(int base, int extent) {
    // characterCount includes the final block separator, which a cursor cannot pass: "abc" counts
    // 4 and has positions 0 to 3.
    const int last = document_->characterCount() - 1;
    QTextCursor cursor(document_);
    // The base becomes the anchor and the extent the moving end, so an extent before the base
    // gives a backward selection.
    cursor.setPosition(std::clamp(base, 0, last));
    cursor.setPosition(std::clamp(extent, 0, last), QTextCursor::KeepAnchor);
    replaceCursor(cursor);
}

QVariantMap RichTextController::selectionStyle() const {
    if (!cursor_.hasSelection()) {
        QVariantMap style = attributesOf(cursor_.charFormat());
        style.insert(lineAttributesOf(cursor_.blockFormat()));
        return style;
    }
    const int start = cursor_.selectionStart();
    const int end = cursor_.selectionEnd();
    // Empty optional means no run has been seen yet, while an empty map means the runs have
    // nothing in common. The first run must seed the map, or the intersection would start out
    // empty.
    std::optional<QVariantMap> inlineStyle;
    std::optional<int> heading;
    bool headingAgrees = true;
    // The end is exclusive: a line that starts exactly where the selection ends does not take part
    // in the result.
    for (QTextBlock block = document_->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (!heading)
            heading = level;
        else if (*heading != level)
            headingAgrees = false;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() >= end || fragment.position() + fragment.length() <= start)
                continue;
            const QVariantMap attributes = attributesOf(fragment.charFormat());
            if (!inlineStyle)
                inlineStyle = attributes;
            else
                intersect(*inlineStyle, attributes);
        }
        // Intersecting can only remove keys and a heading mismatch is final, so later lines could
        // not change the result.
        if (inlineStyle && inlineStyle->isEmpty() && !headingAgrees)
            break;
    }
    QVariantMap style = inlineStyle.value_or(QVariantMap());
    // Level 0 is an ordinary line and counts in the comparison: a heading 1 selected together with
    // an ordinary line reports no header.
    if (headingAgrees && heading.value_or(0) > 0)
        style.insert(header, *heading);
    return style;
}

QStringList RichTextController::attributeKeysIn(int start, int length) const {
    QStringList keys;
    const int end = start + length;
    for (QTextBlock block = document_->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() >= end || fragment.position() + fragment.length() <= start)
                continue;
            const QVariantMap attributes = attributesOf(fragment.charFormat());
            for (auto key = attributes.keyBegin(); key != attributes.keyEnd(); ++key) {
                if (!keys.contains(*key))
                    keys.append(*key);
            }
        }
        // The block's length includes its separator, so this is the separator's position. A line
        // at 10 with four letters ends at 14: the range [10, 14) does not report its header, [10,
        // 15) does.
        const int lineEnd = block.position() + block.length() - 1;
        if (lineEnd >= start && lineEnd < end && block.blockFormat().headingLevel() > 0 &&
            !keys.contains(header))
            keys.append(header);
    }
    return keys;
}

void RichTextController::formatSelection(const QString &key, const QVariant &value) {
    formatRange(selectionStart(), selectionEnd() - selectionStart(), key, value);
}

void RichTextController::formatRange(int start, int length, const QString &key,
                                     const QVariant &value) {
    const int last = document_->characterCount() - 1;
    start = std::clamp(start, 0, last);
    length = std::clamp(length, 0, last - start);
    // Tested before the empty range, because a heading applies to the caret's whole line and needs
    // no selected text.
    if (key == header) {
        formatLines(start, start + length, value);
        return;
    }
    if (length == 0) {
        // An empty range has a pending style to change only when it is the caret itself; anywhere
        // else the call does nothing.
        if (cursor_.hasSelection() || cursor_.position() != start)
            return;
        QTextCharFormat pending = cursor_.charFormat();
        if (value.isValid())
            setAttribute(pending, key, value);
        else
            clearAttribute(pending, key);
        // Without a selection, setCharFormat changes just the cursor's format and leaves the
        // document alone. Working on a copy lets replaceCursor publish the new style to the view.
        QTextCursor cursor = cursor_;
        cursor.setCharFormat(pending);
        replaceCursor(cursor);
        return;
    }
    QTextCursor range(document_);
    range.setPosition(start);
    range.setPosition(start + length, QTextCursor::KeepAnchor);
    formatRunRange(range, key, value);
    Q_EMIT changed();
}

void RichTextController::formatRunRange(QTextCursor range, const QString &key,
                                        const QVariant &value) {
    if (value.isValid()) {
        QTextCharFormat format;
        setAttribute(format, key, value);
        // A value that setAttribute turns into no property is treated as a removal. The second
        // call gets an invalid value and skips this branch, so it goes one level deep.
        if (format.properties().isEmpty())
            return formatRunRange(range, key, QVariant());
        range.mergeCharFormat(format);
        return;
    }
    const int start = range.selectionStart();
    const int end = range.selectionEnd();
    // Merging can add or change properties but not take them out, so removal rewrites whole
    // formats. They are gathered first because applying them would split and join the fragments
    // being walked.
    std::vector<FormattedPiece> pieces;
    for (QTextBlock block = document_->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Cuts the fragment to the range: for [5, 12) and a fragment covering 8 to 20, the
            // piece starts at 8 and is 4 long.
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from >= to)
                continue;
            QTextCharFormat format = fragment.charFormat();
            // A font size may be set in the format without attributesOf reporting it, so the size
            // properties are looked at directly.
            const bool had = attributesOf(format).contains(key) ||
                             (key == size && (format.hasProperty(QTextFormat::FontPixelSize) ||
                                              format.hasProperty(QTextFormat::FontPointSize)));
            if (!had)
                continue;
            clearAttribute(format, key);
            pieces.push_back({from, to - from, format});
        }
    }
    if (pieces.empty())
        return;
    QTextCursor cursor(document_);
    // One edit block makes the removal a single undo step, however many pieces there are.
    cursor.beginEditBlock();
    for (const FormattedPiece &piece : pieces) {
        cursor.setPosition(piece.position);
        cursor.setPosition(piece.position + piece.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(piece.format);
    }
    cursor.endEditBlock();
}

void RichTextController::formatLines(int start, int end, const QVariant &value) {
    const int level = value.isValid() ? headingOf({{header, value}}) : 0;
    QTextCursor cursor(document_);
    cursor.beginEditBlock();
    for (QTextBlock block = document_->findBlock(start); block.isValid(); block = block.next()) {
        // A range ending at the start of a line leaves that line alone, but a caret there (start
        // equal to end) still formats it.
        if (block.position() > end || (block.position() == end && end > start))
            break;
        if (block.blockFormat().headingLevel() == level)
            continue;
        cursor.setPosition(block.position());
        // Starts from the line's present format, so block properties other than the heading level
        // survive.
        QTextBlockFormat format = block.blockFormat();
        format.setHeadingLevel(level);
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
    Q_EMIT changed();
}

void RichTextController::setPendingStyle(const QVariantMap &attributes) {
    // With a selection, setCharFormat would format the selected text instead of the style for the
    // next typing.
    if (cursor_.hasSelection())
        return;
    QTextCursor cursor = cursor_;
    cursor.setCharFormat(charFormatOf(attributes));
    replaceCursor(cursor);
}

// ---- inserting and pasting ----

void RichTextController::insertOperations(QTextCursor &cursor,
                                          const QList<EditorOperation> &operations) {
    // Formats are made once per distinct attribute map and per heading level: a long paste
    // has a few styles over hundreds of thousands of runs.
    std::vector<std::pair<QVariantMap, QTextCharFormat>> charFormats;
    // Returns a copy: a reference into the vector could dangle once a later emplace_back moves its
    // storage. The linear search suits a small number of distinct styles.
    const auto charFormatFor = [&charFormats](const QVariantMap &attributes) {
        for (const auto &[known, format] : charFormats) {
            if (known == attributes)
                return format;
        }
        charFormats.emplace_back(attributes, charFormatOf(attributes));
        return charFormats.back().second;
    };
    // Holds levels 0 to 6; headingOf must stay in that range, as its result is used as the index
    // below.
    std::array<QTextBlockFormat, 7> lineFormats;
    for (int level = 0; level < int(lineFormats.size()); ++level)
        lineFormats[level] = lineFormat(level);
    // Every new line starts with the attributes of the line the insertion began in.
    const QTextBlockFormat rest = cursor.blockFormat();
    for (const EditorOperation &operation : operations) {
        if (operation.isEmbed() || operation.text.isEmpty())
            continue;
        const QTextCharFormat format = charFormatFor(operation.attributes);
        // Only an operation that is exactly "\n" carries line attributes. Breaks inside longer
        // text end their lines at level 0, so "A\nB" pasted after "He" in the level 2 line "Hello"
        // gives "HeA" at level 0 and "Bllo" at level 2.
        const bool lineEnd = operation.text == u"\n";
        qsizetype from = 0;
        // For "ab\n" the first pass inserts "ab" and a new line, then from is 3, the text's size;
        // the second pass finds no further break and stops.
        while (from <= operation.text.size()) {
            qsizetype to = operation.text.indexOf(u'\n', from);
            const qsizetype stop = to < 0 ? operation.text.size() : to;
            if (stop > from)
                cursor.insertText(operation.text.sliced(from, stop - from), format);
            if (to < 0)
                break;
            // The rest of the line keeps the line's own attributes; the ended part takes the
            // attributes of this line break.
            const QTextBlockFormat &ended =
                lineFormats[lineEnd ? headingOf(operation.attributes) : 0];
            // Before a break, the cursor's line has the format rest, either from the start or from
            // insertBlock, so comparing with rest is enough to skip a needless change.
            if (rest != ended)
                cursor.setBlockFormat(ended);
            cursor.insertBlock(rest, QTextCharFormat());
            from = to + 1;
        }
    }
}

void RichTextController::replaceRange(int start, int length,
                                      const QList<EditorOperation> &operations, int caret) {
    std::optional<QList<EditorOperation>> once = operations;
    // The exchange hands over the list on the first call and nothing on the second, which ends the
    // batch loop.
    replaceRangeInBatches(
        start, length, [&once] { return std::exchange(once, std::nullopt); },
        textLength(operations), [caret] { return caret; });
}

void RichTextController::replaceRangeInBatches(int start, int length, const OperationBatches &next,
                                               int expectedUnits,
                                               const std::function<int()> &caret) {
    const int last = document_->characterCount() - 1;
    start = std::clamp(start, 0, last);
    length = std::clamp(length, 0, last - start);
    QTextCursor result(document_);
    {
        // The pause lives in this inner scope, so it ends after the edit block closes and before
        // replaceCursor tells the view. Removed and added text both count: 60,000 removed plus
        // 6,000 expected exceeds 65,536 and pauses.
        const TextLayoutPause pause(document_, length + expectedUnits > bulkChangeUnits);
        QTextCursor cursor(document_);
        cursor.beginEditBlock();
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        // Leaves the cursor collapsed at start, where the batches go in one after another; the
        // joined line's format is what insertOperations then reads as rest.
        cursor.removeSelectedText();
        while (const std::optional<QList<EditorOperation>> batch = next())
            insertOperations(cursor, *batch);
        // Placed inside the edit, the caret does not lay out the document up to itself.
        result.setPosition(std::clamp(caret(), 0, document_->characterCount() - 1));
        cursor.endEditBlock();
    }
    replaceCursor(result);
}

void RichTextController::paste(const QMimeData *source, bool fromClipboard) {
    if (!source)
        return;
    // A copy from an editor of this program is no office HTML: it keeps its own formatting.
    const bool internalCopy = source->hasFormat(internalCopyFormat());
    // A drop passes fromClipboard as false and therefore skips this hook; its HTML still goes
    // through the rich-paste hook.
    if (fromClipboard && !internalCopy && pasteHook_ && pasteHook_())
        return;
    // When the HTML yields no text, pasteHtml returns false and the plain text of the same source
    // gets its turn.
    if (source->hasHtml() && pasteHtml(source))
        return;
    if (!source->hasText() || source->text().isEmpty())
        return;
    // Plain text takes on the style at the caret, the pending style included.
    const QList<EditorOperation> operations =
        plainTextOperations(source->text(), attributesOf(cursor_.charFormat()));
    insertAtSelection(operations);
}

bool RichTextController::pasteHtml(const QMimeData *source) {
    const bool fromOutside = !source->hasFormat(internalCopyFormat());
    QList<EditorOperation> operations = fromOutside
                                            ? htmlToEditorOperations(source->html())
                                            : editorCopyHtmlToEditorOperations(source->html());
    std::optional<QList<EditorOperation>> replacement;
    if (richPasteHook_)
        replacement = richPasteHook_(operations, fromOutside);
    // A replacement from the hook is taken as it is, with its final break kept. Otherwise "word"
    // followed by "\n" pastes just "word".
    if (replacement) {
        operations = *replacement;
    } else if (!operations.isEmpty() && operations.last().text == u"\n") {
        // A copied piece of a line pastes into the line, not as a line of its own.
        operations.removeLast();
    }
    // HTML without text (an image alone) pastes nothing of itself.
    if (!holdsText(operations))
        return false;
    insertAtSelection(operations);
    return true;
}

void RichTextController::insertAtSelection(const QList<EditorOperation> &operations) {
    const int start = selectionStart();
    // The caret lands behind the inserted text: "ab\ncd" at position 10 is 5 units long and leaves
    // it at 15.
    replaceRange(start, selectionEnd() - start, operations, start + textLength(operations));
}

// ---- history and the view ----

void RichTextController::undo() {
    QTextCursor cursor = cursor_;
    // Qt moves the given cursor to the place of the undone change. With nothing to undo the copy
    // keeps its position, and the signals go out all the same.
    document_->undo(&cursor);
    replaceCursor(cursor);
}

void RichTextController::redo() {
    QTextCursor cursor = cursor_;
    document_->redo(&cursor);
    replaceCursor(cursor);
}

void RichTextController::setCaretFollow(bool follow) {
    if (caretFollow_ == follow)
        return;
    caretFollow_ = follow;
    Q_EMIT caretFollowChanged(follow);
}

void RichTextController::syncFromView(const QTextCursor &cursor) {
    // Positions of a cursor on another document would mean nothing here, so such a cursor is
    // ignored.
    if (cursor.document() != document_)
        return;
    cursor_ = cursor;
    // cursorReplaced is left out because the view already has this cursor and would be told to
    // take back its own.
    Q_EMIT changed();
}

void RichTextController::replaceCursor(const QTextCursor &cursor) {
    // Stored before the signals, so listeners that call textCursor() or selectionStyle() read the
    // new state. cursorReplaced goes first to let the view catch up before changed reaches the
    // others.
    cursor_ = cursor;
    Q_EMIT cursorReplaced();
    Q_EMIT changed();
}
