// Script loading and the read position kept on the server. Loads are not serialised: when two
// overlap, the answer that arrives last is applied last and wins. A position save that comes
// before a load is awaited, so the old position lands under the old id.
#include "features/phrases_page/board/board_view_model.h"

#include "core/api/api.h"
#include "core/api/api_reading.h"
#include "core/utils/log_utils.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"

namespace {

// Requests of this type skip the position save in getTextDetail and apply the script with 0 in
// place of its id.
constexpr qint64 kPushedType = 2;

void logLoadFailure(const QString &what, const QString &error) {
    LogUtils::e(QStringLiteral("%1%2 %3").arg(what, error, QStringLiteral("BoardViewModel")));
}

} // namespace

// Gives an already completed future when nothing has to be saved, so callers can chain the load
// the same way in both cases. Outside AI mode no position is saved.
Future<Unit> BoardViewModel::saveBeforeLoad(bool needed) {
    if (!needed || !isAI_)
        return Future<Unit>::ready(Unit{});
    return _savePosition();
}

// Saves the old position, loads the script, applies it and then passes the load on to a controlled
// board. The future completes on failure and on closing too: it tells that the work has ended, not
// that it succeeded.
Future<Unit> BoardViewModel::getTextDetail(qint64 id, GetTextDetailRequest request) {
    Future<Unit> done;
    if (closed_)
        return Future<Unit>::ready(Unit{});
    const bool pushed = request.type == kPushedType;
    // The save has to finish before the load is applied, because _savePosition reads id_ and
    // currentIndex_, which belong to the script still on the board.
    saveBeforeLoad(!request.isFirst && !pushed)
        .then(this, [this, id, request, pushed, done](const Result<Unit> &) {
            if (closed_)
                return done.complete(Unit{});
            Api::apiWordDetail(id, request.type)
                .then(this, [this, id, request, pushed, done](const Result<WordItem> &item) {
                    if (closed_)
                        return done.complete(Unit{});
                    // After a failed load the previous script stays on the board.
                    if (item.ok())
                        applyWordItem(item.value(), pushed ? 0 : item->id.value_or(0));
                    else
                        logLoadFailure(QStringLiteral("获取台词失败"), item.error());
                    if (_isYuleRemote) {
                        QJsonObject value{{QStringLiteral("id"), id}};
                        // The key is written even without a folder, as JSON null. handlePush
                        // treats null and a missing key differently: null clears the stored
                        // folder, while a missing key makes it request type 2.
                        value.insert(QStringLiteral("folderIndex"),
                                     request.folderIndex ? QJsonValue(*request.folderIndex)
                                                         : QJsonValue());
                        // The local memory setting travels with the command; the controlled board
                        // stores it in isMemory_ and so decides whether to start at the remembered
                        // place.
                        sendRemote(
                            QStringLiteral("push"), value,
                            SystemAbility::getLocalStorage<bool>(QStringLiteral("isMemoryHasRead"))
                                .value_or(false));
                    }
                    done.complete(Unit{});
                });
        });
    return done;
}

// Loads an official speech into wordItem_ without a save before it, as _savePosition skips
// official speeches anyway.
Future<Unit> BoardViewModel::_getOfficialTextDetail(qint64 id) {
    Future<Unit> done;
    Api::apiLiveSpeechDetail(id).then(this, [this, done](const Result<LiveWordItem> &speech) {
        if (closed_)
            return done.complete(Unit{});
        if (!speech.ok()) {
            logLoadFailure(QStringLiteral("获取官方话术失败"), speech.error());
            return done.complete(Unit{});
        }
        WordItem item;
        item.id = speech->id;
        item.content = speech->content;
        // With position 0 the matcher has no remembered place to return to, whatever the memory
        // setting.
        item.lastPosition = 0;
        wordItem_ = item;
        emit changed();
        _initAISplitText(item.content);
        if (!isAI_)
            reset();
        done.complete(Unit{});
    });
    return done;
}

// Loads the neighbour of the current script in the given direction. The future also completes when
// nothing was switched: official speech, no loaded script, failed request or closed board.
Future<Unit> BoardViewModel::switchPrompter(SwitchWordType direction) {
    if (closed_)
        return Future<Unit>::ready(Unit{});
    if (_isOfficial) {
        ToastLayer::instance().showText(QStringLiteral("官方话术不支持切换"));
        return Future<Unit>::ready(Unit{});
    }
    if (!wordItem_ || !wordItem_->id) {
        logLoadFailure(QStringLiteral("切换台词失败"), QStringLiteral("没有已加载的台词"));
        return Future<Unit>::ready(Unit{});
    }
    // Both values are copied before the save is awaited, since an overlapping load may replace
    // wordItem_ in the meantime.
    const qint64 currentId = *wordItem_->id;
    const std::optional<qint64> folderId = wordItem_->folderId;
    Future<Unit> done;
    saveBeforeLoad(true).then(
        this, [this, currentId, folderId, direction, done](const Result<Unit> &) {
            if (closed_)
                return done.complete(Unit{});
            Api::apiWordFindOne(currentId, direction, folderId)
                .then(this, [this, direction, done](const Result<WordItem> &item) {
                    if (closed_)
                        return done.complete(Unit{});
                    if (!item.ok()) {
                        logLoadFailure(QStringLiteral("切换台词失败"), item.error());
                        return done.complete(Unit{});
                    }
                    // wordItem_ and id_ change together; otherwise the next _savePosition would
                    // store the new script's position under the old id.
                    wordItem_ = item.value();
                    id_ = item->id.value_or(0);
                    emit changed();
                    if (!isAI_)
                        reset();
                    _initAISplitText(item->content);
                    // Sent after a successful switch only, so the controlled board does not move
                    // on when this side stayed where it was.
                    if (_isYuleRemote)
                        sendRemote(switchWordTypeName(direction));
                    done.complete(Unit{});
                });
        });
    return done;
}

// Loads the script bound to number n. As in switchPrompter, the old position is saved first, and a
// failed request leaves the board unchanged.
Future<Unit> BoardViewModel::_getWordDetailByF1ToF10(int n) {
    if (closed_)
        return Future<Unit>::ready(Unit{});
    Future<Unit> done;
    saveBeforeLoad(true).then(this, [this, n, done](const Result<Unit> &) {
        if (closed_)
            return done.complete(Unit{});
        Api::apiFindByNum(n).then(this, [this, done](const Result<WordItem> &item) {
            if (closed_)
                return done.complete(Unit{});
            if (item.ok())
                applyWordItem(item.value(), item->id.value_or(0));
            else
                logLoadFailure(QStringLiteral("获取台词失败"), item.error());
            done.complete(Unit{});
        });
    });
    return done;
}

// Sends currentIndex_ under id_; with id 0 there is no stored script to save to. A failed save
// shows a toast, but the returned future still completes normally, so the load waiting for it goes
// ahead.
Future<Unit> BoardViewModel::_savePosition() {
    // An official speech shares its id with some user's own script: its position would land
    // there, also after switching or F-keys on that board.
    if (id_ == 0 || _isOfficial)
        return Future<Unit>::ready(Unit{});
    Future<Unit> saved;
    // The shared API context keeps the save going when the board is closed right after.
    Api::apiUpdatePosition(id_, currentIndex_)
        .then(ApiReading::context(), [saved](const Result<Unit> &result) {
            if (!result.ok())
                ToastLayer::instance().showText(QStringLiteral("记忆位置失败") + result.error());
            saved.complete(Unit{});
        });
    return saved;
}
