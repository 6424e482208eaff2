#pragma once

#include "features/phrases_page/manuscript/board_rich_content.h"
#include "features/phrases_page/manuscript/editor_document.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

// The manuscript: the compact tagged text in which a script's content is stored on the server.
// Lines are separated by "\n"; a heading line is wrapped in <h1>..</h1> to <h3>..</h3>; inline
// styles are the tags <b>, <i>, <u>, <u color="#RRGGBB">, <fc color="#RRGGBB">,
// <mark color="#RRGGBB"> and, read only, <size val="N">. The reader also takes the HTML-like
// "extract form" that the document-parsing service returns, and prepares scripts for the board.
//
// The format has no escape for "<". So that typed text is never swallowed as a tag, the writer
// turns the "<" of a piece of typed text that a reader would take for the start of a tag (or of
// the extract form) into the fullwidth "＜"; every other text is written unchanged.
class ManuscriptRichTextCodec {
public:
    ManuscriptRichTextCodec() = delete;

    static QString encodeFromDocument(const EditorDocument &document);
    // Never fails; the result holds at least one line.
    static EditorDocument decodeToDocument(const QString &text);

    static BoardRichContent decodeToBoardChunks(const QString &text);
    // True when the text holds something shaped like one of the manuscript's own tags.
    static bool hasRichTags(const QString &text);

    // The longest display chunk of the board, in UTF-16 units.
    static constexpr int boardChunkUnits = 500;

private:
    struct InlineRun {
        QString text;
        QVariantMap attributes;
    };

    struct StyleState {
        bool bold = false;
        bool italic = false;
        bool underline = false;
        std::optional<QString> underlineColorHex;
        std::optional<QString> textColorHex;
        std::optional<QString> backgroundColorHex;
        std::optional<QString> fontSizePx;

        struct Change {
            std::optional<bool> bold;
            std::optional<bool> italic;
            std::optional<bool> underline;
            std::optional<QString> underlineColorHex;
            std::optional<QString> textColorHex;
            std::optional<QString> backgroundColorHex;
            std::optional<QString> fontSizePx;
            bool clearUnderlineColor = false;
            bool clearTextColor = false;
            bool clearBackgroundColor = false;
            bool clearFontSize = false;
        };
        StyleState copyWith(const Change &change) const;
        QVariantMap attributes() const;
    };

    struct ExtractStyle {
        bool bold = false;
        bool underline = false;
        std::optional<QString> textColorHex;
        std::optional<QString> backgroundColorHex;

        QVariantMap attributes() const;
    };

    struct BoardStyle {
        bool bold = false;
        bool italic = false;
        bool underline = false;
        std::optional<QRgb> color;
        std::optional<QRgb> background;

        static BoardStyle fromAttrs(const QVariantMap &attributes);
        BoardStyleRun toRun(const QString &text) const;
        bool operator==(const BoardStyle &other) const = default;
    };

    struct StyledChar {
        QChar unit;
        int style; // index into the styles of the prepared script
    };

    // Writer output: the text, where each line's inline content lies (what a reader scans for
    // tags), and the positions of the "<" units that came from typed text, not from a tag.
    struct EncodedText {
        QString text;
        std::vector<std::pair<qsizetype, qsizetype>> contentRegions;
        std::vector<qsizetype> typedLess;
        void append(const QString &piece, bool typed);
    };
    static void _encodeLine(EncodedText &out, const QList<InlineRun> &runs,
                            const QVariantMap &lineAttributes);
    static void _encodeFragment(EncodedText &out, const QString &text,
                                const QVariantMap &attributes);
    static void _guardTypedTags(EncodedText &encoded);

    // Reader.
    static void _appendLineOps(EditorDocument &operations, const QString &line,
                               std::optional<int> header);
    static StyleState _consumeTag(const QString &tag, const StyleState &state,
                                  QList<StyleState> &stack);
    static std::optional<QString> _extractColorHex(const QString &tag);
    static std::optional<QString> _extractSizeVal(const QString &tag);
    // "#RRGGBB" upper case for the colour forms the format knows, none for anything else.
    static std::optional<QString> _normalizeColorHex(const QVariant &value);

    // Board form.
    static std::optional<QRgb> _colorFromAttr(const QVariant &value);
    static std::vector<StyledChar> _trimStyled(const std::vector<StyledChar> &units);
    static QList<BoardStyleRun> _groupRuns(const std::vector<StyledChar> &units,
                                           const std::vector<BoardStyle> &styles);

    // Extract reader.
    static bool _looksLikeExtractHtml(const QString &text);
    static bool _isExtractBlockTag(const QString &name);
    static EditorDocument _decodeExtractHtml(const QString &text);
    static ExtractStyle openStyled(const QString &tag, const ExtractStyle &current, bool bold,
                                   bool underline);
    static std::optional<QString> _extractCssColor(const QString &style, bool background);
    static std::optional<QString> _normalizeCssHex(const QString &value);
    static bool _styleMeansBold(const QString &style);
    static bool _styleMeansUnderline(const QString &style);
    static QString _decodeHtmlEntities(const QString &text);
};
