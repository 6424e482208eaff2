/*
 * Checks the encoder, decoder, joiner and tokens files of a speech model by reading their
 * contents, without running the model, and returns the first problem as text. check() tests the
 * files themselves, then summarise() walks each ONNX file with WireReader and collects metadata
 * and input and output counts. checkEncoder() and checkDecoder() compare these with what a
 * streaming zipformer2 transducer needs. The vocabulary size found in the decoder is then what
 * checkTokens() measures the tokens file against.
 */
#include "services/asr_model_check.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <optional>

namespace {

// What the check needs of an ONNX file: its metadata and the number of graph inputs and
// outputs. Walking the protobuf wire format field by field also proves that the file is
// whole: a truncated or damaged file ends in the middle of a field.
struct OnnxSummary {
    QHash<QString, QString> metadata;
    int inputs = 0;
    int outputs = 0;
};

// A forward cursor over bytes it does not own, so the mapping or payload must outlive it. Every
// read is bounded by end_, and after a failure offset() tells roughly where the reading stopped.
class WireReader {
public:
    WireReader(const uchar *begin, const uchar *end)
        : p_(begin)
        , begin_(begin)
        , end_(end) {}
    bool atEnd() const { return p_ == end_; }
    qint64 offset() const { return p_ - begin_; }

    // Each byte gives seven bits, lowest group first, and a set high bit means that more follow.
    // Example: C8 01 gives 72 + (1 << 7) = 200. There is no value when the bytes run out or when
    // ten bytes in a row all have the high bit set.
    std::optional<quint64> varint() {
        quint64 value = 0;
        for (int shift = 0; shift < 64 && p_ < end_; shift += 7) {
            const uchar byte = *p_++;
            value |= quint64(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return value;
        }
        return std::nullopt;
    }

    // Reads one field; a length-delimited field's bytes are handed out in `payload`.
    bool field(int &number, int &wireType, const uchar *&payload, qint64 &payloadSize) {
        const auto key = varint();
        // Protobuf has no field number 0, so a stretch of zero bytes where a key is due counts as
        // damage.
        if (!key || *key == 0)
            return false;
        // The low three bits are the wire type, the rest the field number: key 58 (3A) gives field
        // 7 of type 2.
        number = int(*key >> 3);
        wireType = int(*key & 7);
        payload = nullptr;
        payloadSize = 0;
        switch (wireType) {
        case 0:
            // Only stepped over: callers learn that the number was there, not its value.
            return varint().has_value();
        case 1:
            return skip(8);
        case 5:
            return skip(4);
        case 2: {
            const auto length = varint();
            // Compared with the bytes left before p_ moves; adding an enormous length to the
            // pointer first could overflow it.
            if (!length || *length > quint64(end_ - p_))
                return false;
            payload = p_;
            payloadSize = qint64(*length);
            p_ += *length;
            return true;
        }
        // Groups (3 and 4) and the undefined types 6 and 7 are treated as damage.
        default:
            return false;
        }
    }

private:
    bool skip(qint64 n) {
        if (end_ - p_ < n)
            return false;
        p_ += n;
        return true;
    }
    const uchar *p_;
    const uchar *begin_;
    const uchar *end_;
};

// Fields other than key and value are passed over, and if one is repeated the last wins. A missing
// one stays a null string.
Result<std::pair<QString, QString>> metadataEntry(const uchar *data, qint64 size) {
    WireReader reader(data, data + size);
    QString key;
    QString value;
    while (!reader.atEnd()) {
        int number, wireType;
        const uchar *payload;
        qint64 payloadSize;
        if (!reader.field(number, wireType, payload, payloadSize))
            return fail(QStringLiteral("damaged metadata entry"));
        // For a field that is not length-delimited the payload is null with size 0, which gives an
        // empty text that the tests below ignore.
        const QString text =
            QString::fromUtf8(reinterpret_cast<const char *>(payload), payloadSize);
        if (number == 1 && wireType == 2)
            key = text;
        else if (number == 2 && wireType == 2)
            value = text;
    }
    return std::pair{key, value};
}

Result<OnnxSummary> summarise(const QString &path, const QString &role) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 model \"%2\" cannot be read: %3")
                        .arg(role, path, file.errorString()));
    const qint64 size = file.size();
    // Mapping avoids loading a large model into memory, as the reader jumps over long payloads.
    // The mapping ends with `file`, so the summary keeps only copied strings and counts.
    const uchar *data = file.map(0, size);
    if (!data)
        return fail(QStringLiteral("%1 model \"%2\" cannot be read: %3")
                        .arg(role, path, file.errorString()));
    const QString damaged =
        QStringLiteral("%1 model \"%2\" is not a complete ONNX file (truncated or "
                       "damaged near byte %3 of %4)");
    OnnxSummary summary;
    bool haveVersion = false;
    bool haveGraph = false;
    WireReader model(data, data + size);
    while (!model.atEnd()) {
        int number, wireType;
        const uchar *payload;
        qint64 payloadSize;
        if (!model.field(number, wireType, payload, payloadSize))
            return fail(damaged.arg(role, path).arg(model.offset()).arg(size));
        // The field numbers follow the ONNX schema: in the model 1 is the format version, 7 the
        // graph and 14 a metadata entry; in the graph 11 is an input and 12 an output.
        if (number == 1 && wireType == 0)
            haveVersion = true;
        if (number == 14 && wireType == 2) {
            auto entry = metadataEntry(payload, payloadSize);
            if (!entry)
                return fail(damaged.arg(role, path).arg(model.offset()).arg(size));
            summary.metadata.insert(entry->first, entry->second);
        }
        if (number == 7 && wireType == 2) {
            haveGraph = true;
            WireReader graph(payload, payload + payloadSize);
            // Only the graph's top level is counted. Nodes are stepped over whole, so inputs of
            // graphs nested inside them do not add to the totals.
            while (!graph.atEnd()) {
                int n, w;
                const uchar *p;
                qint64 s;
                if (!graph.field(n, w, p, s))
                    return fail(damaged.arg(role, path).arg(model.offset()).arg(size));
                summary.inputs += (n == 11 && w == 2) ? 1 : 0;
                summary.outputs += (n == 12 && w == 2) ? 1 : 0;
            }
        }
    }
    // A file cut exactly between two fields reads without an error, so the parts that a model must
    // have are asked for as well.
    if (!haveVersion || !haveGraph)
        return fail(damaged.arg(role, path).arg(size).arg(size));
    return summary;
}

// Reads a comma-separated list: "2, 2,3" gives 2, 2, 3. An empty text or an empty part, as in
// "2,,3", fails the number conversion, so a successful result holds at least one value.
Result<QList<int>> intList(const OnnxSummary &summary, const QString &key, const QString &role) {
    if (!summary.metadata.contains(key))
        return fail(QStringLiteral("%1 model lacks the metadata \"%2\"").arg(role, key));
    QList<int> values;
    for (const QString &part : summary.metadata.value(key).split(QLatin1Char(','))) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        if (!ok || value <= 0)
            return fail(
                QStringLiteral("%1 model metadata \"%2\" is not a list of positive numbers: %3")
                    .arg(role, key, summary.metadata.value(key)));
        values.append(value);
    }
    return values;
}

Result<Unit> checkFile(const QString &path, const QString &role) {
    if (path.isEmpty())
        return fail(QStringLiteral("no %1 file is configured").arg(role));
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("%1 file \"%2\" does not exist").arg(role, path));
    // A directory exists but fails here, which gives it a message of its own.
    if (!info.isFile() || !info.isReadable())
        return fail(QStringLiteral("%1 file \"%2\" is not a readable file").arg(role, path));
    if (info.size() == 0)
        return fail(QStringLiteral("%1 file \"%2\" is empty").arg(role, path));
    return Unit{};
}

Result<Unit> checkEncoder(const OnnxSummary &encoder, const QString &modelType) {
    // A type given in the settings takes precedence over the one written in the model.
    const QString type =
        modelType.isEmpty() ? encoder.metadata.value(QStringLiteral("model_type")) : modelType;
    if (type != QLatin1String("zipformer2"))
        return fail(
            QStringLiteral(
                "model type \"%1\" is not supported; a streaming zipformer2 transducer is needed")
                .arg(type));
    const QStringList listKeys = {"encoder_dims",    "query_head_dims",    "value_head_dims",
                                  "num_heads",       "num_encoder_layers", "cnn_module_kernels",
                                  "left_context_len"};
    // -1 means that no list has been read yet. The first list fixes the number of stacks and each
    // later one must match it: six encoder_dims followed by five num_heads is refused.
    qsizetype stacks = -1;
    int layers = 0;
    for (const QString &key : listKeys) {
        auto values = intList(encoder, key, QStringLiteral("encoder"));
        if (!values)
            return fail(values.error());
        if (stacks >= 0 && values->size() != stacks)
            return fail(QStringLiteral(
                            "encoder model metadata \"%1\" has %2 values, not one per stack (%3)")
                            .arg(key)
                            .arg(values->size())
                            .arg(stacks));
        stacks = values->size();
        if (key == QLatin1String("num_encoder_layers"))
            for (int n : values.value())
                layers += n;
    }
    // These two need only be present and positive; their length is not compared with the stacks.
    for (const QString &key : {QStringLiteral("T"), QStringLiteral("decode_chunk_len")}) {
        auto value = intList(encoder, key, QStringLiteral("encoder"));
        if (!value)
            return fail(value.error());
    }
    // Example: num_encoder_layers "2,2,3,4,3,2" adds up to 16 layers, so 1 + 96 + 2 = 99 inputs
    // and as many outputs are expected.
    const int expected = 1 + 6 * layers + 2;
    if (encoder.inputs != expected || encoder.outputs != expected)
        return fail(
            QStringLiteral(
                "encoder model has %1 inputs and %2 outputs, but its %3 layers need %4 of each")
                .arg(encoder.inputs)
                .arg(encoder.outputs)
                .arg(layers)
                .arg(expected));
    return Unit{};
}

Result<int> checkDecoder(const OnnxSummary &decoder) {
    auto vocab = intList(decoder, QStringLiteral("vocab_size"), QStringLiteral("decoder"));
    if (!vocab)
        return fail(vocab.error());
    // Must be present and positive, but its value is not used further.
    auto context = intList(decoder, QStringLiteral("context_size"), QStringLiteral("decoder"));
    if (!context)
        return fail(context.error());
    if (decoder.inputs != 1 || decoder.outputs != 1)
        return fail(QStringLiteral("decoder model needs one input and one output"));
    // first() needs a non-empty list, which intList() guarantees on success.
    return vocab->first();
}

Result<Unit> checkTokens(const QString &path, int vocabSize) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(
            QStringLiteral("tokens file \"%1\" cannot be read: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // A decoder object is used because QString::fromUtf8 would replace invalid bytes without
    // telling.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return fail(QStringLiteral("tokens file \"%1\" is not UTF-8 text").arg(path));
    QSet<int> ids;
    int lineNumber = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Blank lines are counted too, so the number in a message matches the line in an editor.
        ++lineNumber;
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        // The id is whatever follows the last space: "ab 42" gives 42. A line whose symbol is
        // itself white space trims down to the bare id and is still accepted.
        const QString idText = trimmed.section(QLatin1Char(' '), -1).trimmed();
        bool ok = false;
        const int id = idText.toInt(&ok);
        if (!ok || id < 0 || trimmed.contains(QChar(0)))
            return fail(QStringLiteral("tokens file \"%1\" line %2 is not \"symbol id\"")
                            .arg(path)
                            .arg(lineNumber));
        if (ids.contains(id))
            return fail(QStringLiteral("tokens file \"%1\" repeats id %2").arg(path).arg(id));
        ids.insert(id);
    }
    // For a vocabulary of 500 the ids 0 to 499 must all be there; ids from 500 upwards are
    // allowed.
    for (int id = 0; id < vocabSize; ++id)
        if (!ids.contains(id))
            return fail(QStringLiteral("tokens file \"%1\" has no token %2 of the model's %3")
                            .arg(path)
                            .arg(id)
                            .arg(vocabSize));
    return Unit{};
}

} // namespace

Result<Unit> AsrModelCheck::check(const SherpaRecognizerSettings &settings) {
    const QList<std::pair<QString, QString>> files = {{settings.encoder, QStringLiteral("encoder")},
                                                      {settings.decoder, QStringLiteral("decoder")},
                                                      {settings.joiner, QStringLiteral("joiner")},
                                                      {settings.tokens, QStringLiteral("tokens")}};
    // All four files are tested before a model is opened, so a wrong path is reported before any
    // longer reading starts.
    for (const auto &[path, role] : files)
        if (auto ok = checkFile(path, role); !ok)
            return ok;
    auto encoder = summarise(settings.encoder, QStringLiteral("encoder"));
    if (!encoder)
        return fail(encoder.error());
    auto decoder = summarise(settings.decoder, QStringLiteral("decoder"));
    if (!decoder)
        return fail(decoder.error());
    auto joiner = summarise(settings.joiner, QStringLiteral("joiner"));
    if (!joiner)
        return fail(joiner.error());
    if (auto ok = checkEncoder(encoder.value(), settings.modelType); !ok)
        return ok;
    auto vocab = checkDecoder(decoder.value());
    if (!vocab)
        return fail(vocab.error());
    // The joiner is judged by its counts alone; its metadata is not consulted.
    if (joiner->inputs != 2 || joiner->outputs != 1)
        return fail(QStringLiteral("joiner model needs two inputs and one output"));
    // Comes last because it needs the decoder's vocabulary size.
    return checkTokens(settings.tokens, vocab.value());
}
