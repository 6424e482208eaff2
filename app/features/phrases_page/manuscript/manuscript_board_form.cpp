/*
 * Turns a stored script into what the board draws: plain text, chunks of limited length and the
 * styled runs of each chunk. The script is first decoded to an editor document, then flattened to
 * single UTF-16 units that each carry an index into a shared style list. Chunks are cut from those
 * units and their runs are regrouped by style, so cutting never has to split a run.
 */
#include "features/phrases_page/manuscript/manuscript_rich_text_codec.h"

#include "features/phrases_page/manuscript/manuscript_scan.h"

using namespace manuscript_scan;

bool ManuscriptRichTextCodec::hasRichTags(const QString &text) {
    static const QLatin1StringView names[] = {
        QLatin1StringView("b"),  QLatin1StringView("i"),    QLatin1StringView("u"),
        QLatin1StringView("fc"), QLatin1StringView("mark"), QLatin1StringView("size"),
        QLatin1StringView("h1"), QLatin1StringView("h2"),   QLatin1StringView("h3")};
    const QStringView view(text);
    // Looks only at what follows each "<", after one optional "/", and asks for no closing ">".
    for (qsizetype less = view.indexOf(u'<'); less >= 0; less = view.indexOf(u'<', less + 1)) {
        const qsizetype name =
            (less + 1 < view.size() && view[less + 1] == u'/') ? less + 2 : less + 1;
        for (QLatin1StringView candidate : names) {
            if (matchesWordAt(view, name, candidate))
                return true;
        }
    }
    return false;
}

std::optional<QRgb> ManuscriptRichTextCodec::_colorFromAttr(const QVariant &value) {
    const std::optional<QString> hex = _normalizeColorHex(value);
    if (!hex)
        return std::nullopt;
    // The normalized form is "#" and six hex digits, so the parse cannot fail. "#FF0000" becomes
    // 0xFFFF0000, with the alpha byte forced to opaque.
    return 0xFF000000u | hex->sliced(1).toUInt(nullptr, 16);
}

ManuscriptRichTextCodec::BoardStyle
ManuscriptRichTextCodec::BoardStyle::fromAttrs(const QVariantMap &attributes) {
    const auto flag = [&](const char *key) {
        const QVariant value = attributes.value(QLatin1StringView(key));
        // The type is checked first because QVariant would also convert a string such as "true".
        return value.typeId() == QMetaType::Bool && value.toBool();
    };
    BoardStyle style;
    style.bold = flag("bold");
    style.italic = flag("italic");
    style.underline = flag("underline");
    style.color = _colorFromAttr(attributes.value(QStringLiteral("color")));
    style.background = _colorFromAttr(attributes.value(QStringLiteral("background")));
    return style;
}

BoardStyleRun ManuscriptRichTextCodec::BoardStyle::toRun(const QString &text) const {
    BoardStyleRun run;
    run.text = text;
    run.bold = bold;
    run.italic = italic;
    run.underline = underline;
    if (color)
        run.color = QColor::fromRgba(*color);
    if (background)
        run.background = QColor::fromRgba(*background);
    return run;
}

QList<BoardStyleRun> ManuscriptRichTextCodec::_groupRuns(const std::vector<StyledChar> &units,
                                                         const std::vector<BoardStyle> &styles) {
    QList<BoardStyleRun> runs;
    if (units.empty())
        return runs;
    int current = units.front().style;
    QString collected;
    for (const StyledChar &unit : units) {
        // Indexes are compared first because that is cheap; two indexes holding equal styles still
        // stay in one run.
        if (unit.style != current && !(styles[unit.style] == styles[current])) {
            runs.append(styles[current].toRun(collected));
            collected.clear();
        }
        current = unit.style;
        collected += unit.unit;
    }
    runs.append(styles[current].toRun(collected));
    return runs;
}

std::vector<ManuscriptRichTextCodec::StyledChar>
ManuscriptRichTextCodec::_trimStyled(const std::vector<StyledChar> &units) {
    // The second loop stops at first, so input of blanks only gives an empty result.
    auto first = units.begin();
    auto last = units.end();
    while (first != last && isTrimSpace(first->unit))
        ++first;
    while (last != first && isTrimSpace((last - 1)->unit))
        --last;
    return std::vector<StyledChar>(first, last);
}

BoardRichContent ManuscriptRichTextCodec::decodeToBoardChunks(const QString &text) {
    const EditorDocument document = decodeToDocument(text);
    BoardRichContent content;
    std::vector<BoardStyle> styles;
    std::vector<StyledChar> units;
    units.reserve(text.size() + 1);
    for (const EditorOperation &operation : document.operations()) {
        if (operation.isEmbed())
            continue;
        const BoardStyle style = BoardStyle::fromAttrs(operation.attributes);
        // A new entry is added only when the style differs from the previous one, so units refer
        // to the list by index instead of copying styles.
        if (styles.empty() || !(styles.back() == style))
            styles.push_back(style);
        const int index = int(styles.size()) - 1;
        for (QChar unit : operation.text)
            units.push_back({unit, index});
        content.text += operation.text;
    }
    // The document ends its last line with "\n", which the board does not show. It leaves both
    // units and content.text so that the two stay in step.
    if (!units.empty() && units.back().unit == u'\n') {
        units.pop_back();
        content.text.chop(1);
    }

    std::vector<StyledChar> chunk;
    const auto pushMid = [&] {
        QString chunkText;
        chunkText.reserve(qsizetype(chunk.size()));
        for (StyledChar &unit : chunk) {
            // Only the drawn copy gets a space for the line break; content.text keeps its "\n".
            // The replacement comes before _groupRuns() so that chunk and runs hold the same
            // characters.
            if (unit.unit == u'\n')
                unit.unit = u' ';
            chunkText += unit.unit;
        }
        content.chunks.append(chunkText);
        content.runs.append(_groupRuns(chunk, styles));
        chunk.clear();
    };
    for (size_t i = 0; i < units.size(); ++i) {
        // A chunk never ends between the two halves of a surrogate pair (an emoji would be
        // drawn as two broken glyphs): such a chunk closes one unit early.
        if (chunk.size() == boardChunkUnits - 1 && units[i].unit.isHighSurrogate() &&
            i + 1 < units.size() && units[i + 1].unit.isLowSurrogate())
            pushMid();
        chunk.push_back(units[i]);
        // A line break closes its chunk, so with room for three units or more "ab\n\ncd" gives "ab
        // ", " " and "cd".
        if (units[i].unit == u'\n' || chunk.size() == size_t(boardChunkUnits))
            pushMid();
    }
    if (!chunk.empty()) {
        // Only this last, unclosed chunk is trimmed. If nothing but blanks remain, an empty chunk
        // with an empty run list is still added, keeping both lists at equal length.
        chunk = _trimStyled(chunk);
        QString chunkText;
        for (const StyledChar &unit : chunk)
            chunkText += unit.unit;
        content.chunks.append(chunkText);
        content.runs.append(_groupRuns(chunk, styles));
    }
    return content;
}
