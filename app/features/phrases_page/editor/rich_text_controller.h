#pragma once

#include "features/phrases_page/manuscript/editor_document.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTextCursor>
#include <QVariantMap>

#include <functional>
#include <optional>

class QMimeData;
class QTextDocument;

// The script editor's controller: the document being edited (a text document that never loads
// a resource), the selection and the pending style (the cursor and its character format), the
// undo history and the paste hooks. The editing area shows this document and keeps its cursor
// in step with the controller's; the owner (the edit dialog's view model) talks to it only.
//
// Attributes are those of the editor document: "bold", "italic", "underline" (true), "color"
// and "background" ("#RRGGBB") on runs, "header" (heading level) on lines.
class RichTextController : public QObject {
    Q_OBJECT
public:
    // Asked first on every paste from the clipboard; true means "pasted, stop".
    using PasteHook = std::function<bool()>;
    // Receives the operations converted from pasted or dropped HTML and whether they came from
    // outside this editor; a value replaces them.
    using RichPasteHook = std::function<std::optional<QList<EditorOperation>>(
        const QList<EditorOperation> &operations, bool fromOutside)>;

    explicit RichTextController(QObject *parent = nullptr);
    ~RichTextController() override;

    QTextDocument *document() const { return document_; }

    // Loading replaces the whole document, puts the caret at the start and starts a new undo
    // history: it is never an undo step, and it emits no contentChanged.
    void loadManuscript(const QString &manuscript);
    // Text as typed: nothing in it is read as a tag.
    void loadPlainText(const QString &text);
    void loadDocument(const EditorDocument &document);

    EditorDocument editorDocument() const;
    QString manuscript() const;
    // The document's text with every line ended by "\n", the last one included (a line break
    // typed with Shift+Enter counts as a line end).
    QString plainText() const;
    bool isEmpty() const;
    bool isModified() const;

    // The selection and the pending style.
    QTextCursor textCursor() const { return cursor_; }
    int selectionStart() const { return cursor_.selectionStart(); }
    int selectionEnd() const { return cursor_.selectionEnd(); }
    void setSelection(int base, int extent);
    // Attributes common to the selected text (with a caret: the pending style) and the line
    // attributes common to the selected lines.
    QVariantMap selectionStyle() const;

    // An invalid value removes the attribute. On a caret, run attributes change the pending
    // style and "header" the caret's line.
    void formatSelection(const QString &key, const QVariant &value);
    void formatRange(int start, int length, const QString &key, const QVariant &value);
    void setPendingStyle(const QVariantMap &attributes);
    // Keys of the attributes present inside [start, start + length): run attributes of the text
    // and "header" of the lines whose end lies in the range.
    QStringList attributeKeysIn(int start, int length) const;

    // Replaces [start, start + length) with the operations in one undo step and leaves a caret
    // at `caret`.
    void replaceRange(int start, int length, const QList<EditorOperation> &operations, int caret);
    // Hands over the operations of a replacement piece by piece, none once all were given.
    using OperationBatches = std::function<std::optional<QList<EditorOperation>>()>;
    // Replaces [start, start + length) with the operations that `next` hands over, in one undo
    // step, and leaves a caret where `caret` says once all are in. `expectedUnits` estimates
    // their length: a long replacement is made with the layout paused.
    void replaceRangeInBatches(int start, int length, const OperationBatches &next,
                               int expectedUnits, const std::function<int()> &caret);

    // The editor's paste: the paste hook first (only for the clipboard), then HTML (through the
    // rich-paste hook), then plain text. Images and other formats paste nothing.
    void paste(const QMimeData *source, bool fromClipboard);
    void setPasteHook(PasteHook hook) { pasteHook_ = std::move(hook); }
    void setRichPasteHook(RichPasteHook hook) { richPasteHook_ = std::move(hook); }
    // The marker of a copy from an editor of this program, so its paste is not "from outside".
    static QString internalCopyFormat();

    void undo();
    void redo();

    // While off, selection changes do not scroll the caret into view (a drag that selects).
    bool caretFollow() const { return caretFollow_; }
    void setCaretFollow(bool follow);

    // The editing area hands its cursor over after every change it made itself.
    void syncFromView(const QTextCursor &cursor);

Q_SIGNALS:
    // Anything changed: the text, formats, the selection or the pending style.
    void changed();
    // The text or its formats were edited (not emitted by loading).
    void contentChanged();
    // The controller moved the cursor; the editing area takes controller's cursor.
    void cursorReplaced();
    void caretFollowChanged(bool follow);

private:
    void beginLoad();
    void endLoad();
    void insertOperations(QTextCursor &cursor, const QList<EditorOperation> &operations);
    void formatRunRange(QTextCursor range, const QString &key, const QVariant &value);
    void formatLines(int start, int end, const QVariant &value);
    void replaceCursor(const QTextCursor &cursor);
    bool pasteHtml(const QMimeData *source);
    void insertAtSelection(const QList<EditorOperation> &operations);

    QTextDocument *document_;
    QTextCursor cursor_;
    PasteHook pasteHook_;
    RichPasteHook richPasteHook_;
    bool loading_ = false;
    bool caretFollow_ = true;
};
