/*
 * Keeps typed settings in a hash that mirrors one JSON file. The constructor runs load(), which
 * parses the file and passes each entry through decode(); lookups are then answered from the hash
 * alone. set() and remove() change the hash first and then call write(), which encodes the whole
 * hash and swaps the new file in. A file that cannot be read, parsed or decoded goes to
 * setAsideCorrupt(), and the store starts empty.
 */
#include "core/utils/preference_store.h"

#include "core/json/json_reader.h"
#include "core/utils/clock.h"
#include "core/utils/log_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace {
// Mode 600 in Unix terms: read and write for the owner, nothing for group or others.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Pairs the value with a type tag that decode() reads back: the integer 42 becomes
// {"type":"int","value":"42"}, the double 42 becomes {"type":"double","value":42}. Without the tag
// both would be the same JSON number.
QJsonObject encode(const PreferenceValue &value) {
    QJsonObject entry;
    std::visit(
        [&entry](const auto &v) {
            using V = std::decay_t<decltype(v)>;
            // The chain has no final else, so a new alternative in PreferenceValue compiles
            // without a branch here and is written as an empty object. It needs a branch here, one
            // in decode() and an instantiation of getLocalStorage().
            if constexpr (std::is_same_v<V, bool>) {
                entry.insert(QStringLiteral("type"), QStringLiteral("bool"));
                entry.insert(QStringLiteral("value"), v);
            } else if constexpr (std::is_same_v<V, qint64>) {
                // As text: a double cannot hold every 64-bit integer.
                entry.insert(QStringLiteral("type"), QStringLiteral("int"));
                entry.insert(QStringLiteral("value"), QString::number(v));
            } else if constexpr (std::is_same_v<V, double>) {
                entry.insert(QStringLiteral("type"), QStringLiteral("double"));
                entry.insert(QStringLiteral("value"), v);
            } else if constexpr (std::is_same_v<V, QString>) {
                entry.insert(QStringLiteral("type"), QStringLiteral("string"));
                entry.insert(QStringLiteral("value"), v);
            } else if constexpr (std::is_same_v<V, QStringList>) {
                entry.insert(QStringLiteral("type"), QStringLiteral("stringList"));
                entry.insert(QStringLiteral("value"), QJsonArray::fromStringList(v));
            }
        },
        value);
    return entry;
}

// The reverse of encode(). A failed field read does not return at once: the reader remembers it,
// and finish() at the end yields either the value or that error.
Result<PreferenceValue> decode(const QString &key, const QJsonValue &json) {
    if (!json.isObject())
        return fail(QStringLiteral("%1: expected an entry object").arg(key));
    JsonReader reader(json.toObject(), key);
    const QString type = reader.text(QStringLiteral("type"));
    PreferenceValue value;
    if (type == QLatin1String("bool")) {
        value = reader.boolean(QStringLiteral("value"));
    } else if (type == QLatin1String("int")) {
        bool ok = false;
        value = reader.text(QStringLiteral("value")).toLongLong(&ok);
        // Text such as "12x" is reported here. If the reader has already failed, its own error is
        // left for finish() to report, since it names the real cause.
        if (!ok && reader.ok())
            return fail(QStringLiteral("%1: integer value unreadable").arg(key));
    } else if (type == QLatin1String("double")) {
        value = reader.real(QStringLiteral("value"));
    } else if (type == QLatin1String("string")) {
        value = reader.text(QStringLiteral("value"));
    } else if (type == QLatin1String("stringList")) {
        value = QStringList(reader.textList(QStringLiteral("value")));
    } else if (reader.ok()) {
        return fail(QStringLiteral("%1: unknown type \"%2\"").arg(key, type));
    }
    return reader.finish(value);
}
} // namespace

PreferenceStore::PreferenceStore(QString filePath) : filePath_(std::move(filePath)) { load(); }

// Runs once, from the constructor. A file that does not exist is the normal first start and leaves
// the store empty; every other failure sets the whole file aside.
void PreferenceStore::load() {
    QFile file(filePath_);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        setAsideCorrupt(QStringLiteral("unreadable: %1").arg(file.errorString()));
        return;
    }
    const Result<QJsonObject> parsed = parseJsonObject(file.readAll());
    // Closed before any call of setAsideCorrupt() below, because Windows does not rename a file
    // that is still open here.
    file.close();
    if (!parsed.ok()) {
        setAsideCorrupt(parsed.error());
        return;
    }
    const QJsonValue entries = parsed.value().value(QStringLiteral("values"));
    if (!entries.isObject()) {
        setAsideCorrupt(QStringLiteral("no \"values\" object"));
        return;
    }
    // Filled apart from values_ and moved in only after the last entry has decoded, so one bad
    // entry never leaves a partly loaded store.
    QHash<QString, PreferenceValue> loaded;
    const QJsonObject object = entries.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        Result<PreferenceValue> value = decode(it.key(), it.value());
        if (!value.ok()) {
            setAsideCorrupt(value.error());
            return;
        }
        loaded.insert(it.key(), std::move(value).value());
    }
    values_ = std::move(loaded);
}

// A damaged file must neither crash the program nor be overwritten unseen: it is moved aside
// so it can be looked at, and the store starts empty.
void PreferenceStore::setAsideCorrupt(const QString &why) {
    const QString aside = filePath_ + QStringLiteral(".corrupt-") +
                          Clock::instance().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // QFile::rename() refuses to replace an existing file, so one set aside within the same second
    // has to go first.
    QFile::remove(aside);
    const bool moved = QFile::rename(filePath_, aside);
    LogUtils::e(QStringLiteral("preferences file %1 is damaged (%2); %3")
                    .arg(filePath_, why,
                         moved ? QStringLiteral("kept as ") + aside
                               : QStringLiteral("could not be moved aside")));
    values_.clear();
}

// Null when the key is absent. The pointer leads into the hash, so use it before the next set() or
// remove(), which may move or drop the entry.
const PreferenceValue *PreferenceStore::find(const QString &key) const {
    auto it = values_.constFind(key);
    return it == values_.constEnd() ? nullptr : &it.value();
}

// If the write fails, the caller gets the error but the new value stays in memory, and the next
// successful write saves it too.
Result<Unit> PreferenceStore::set(const QString &key, const PreferenceValue &value) {
    values_.insert(key, value);
    return write();
}

// When a key occurs twice in the list, the later pair wins.
Result<Unit> PreferenceStore::set(const QList<std::pair<QString, PreferenceValue>> &entries) {
    for (const auto &[key, value] : entries)
        values_.insert(key, value);
    return write();
}

// Removing an absent key succeeds without touching the file.
Result<Unit> PreferenceStore::remove(const QString &key) {
    if (!values_.remove(key))
        return Unit{};
    return write();
}

// Writes {"format":1,"values":{...}} with every entry, so its cost grows with the store and not
// with the change. load() looks only at "values".
Result<Unit> PreferenceStore::write() const {
    QJsonObject entries;
    for (auto it = values_.begin(); it != values_.end(); ++it)
        entries.insert(it.key(), encode(it.value()));
    QJsonObject root;
    root.insert(QStringLiteral("format"), 1);
    root.insert(QStringLiteral("values"), entries);

    if (!QDir().mkpath(QFileInfo(filePath_).absolutePath()))
        return fail(QStringLiteral("cannot create the folder of %1").arg(filePath_));
    // Create the file owner-only before the first write, so the token is never readable by
    // others, not even for a moment; QSaveFile keeps the permissions of the file it replaces.
    if (!QFile::exists(filePath_)) {
        QFile placeholder(filePath_);
        // The permissions apply only when open() creates the file. NewOnly makes it fail if the
        // file has appeared since the check above, rather than reuse one with other rights.
        if (!placeholder.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
            return fail(QStringLiteral("cannot create %1: %2").arg(filePath_, placeholder.errorString()));
    }
    // Writes go to a temporary file beside the target; until commit() renames it, the old file is
    // intact.
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("cannot write %1: %2").arg(filePath_, file.errorString()));
    // A short write (disk full, size limit) is not an error to QSaveFile: check the count, or a
    // truncated file would replace the good one. Unbuffered, so the count is the one the system
    // wrote: a buffered flush inside commit() lets a short write of a small file pass.
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Compact);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return fail(QStringLiteral("cannot write %1: %2").arg(filePath_, file.errorString()));
    }
    if (!file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(filePath_, file.errorString()));
    // A file from before this call may have had wider rights, which QSaveFile carried over; this
    // narrows them.
    QFile::setPermissions(filePath_, kOwnerOnly);
    return Unit{};
}
