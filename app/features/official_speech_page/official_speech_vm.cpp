/*
 * Loads a category's speeches one page at a time and holds the result for the screen. init(),
 * search() and page changes all go through loadPage(), which numbers its requests so that only the
 * newest reply changes the state.
 */
#include "features/official_speech_page/official_speech_vm.h"

#include "core/api/api.h"
#include "core/utils/log_utils.h"

OfficialSpeechVm::OfficialSpeechVm(const QString &category, QObject *parent)
    : QObject(parent)
    , category_(category)
    , title_(titleFor(category))
    , search_(new TextController(this)) {}

QString OfficialSpeechVm::titleFor(const QString &category) {
    if (category == QLatin1String("live"))
        return QStringLiteral("直播拉流话术");
    if (category == QLatin1String("video"))
        return QStringLiteral("短视频口播话术");
    return QStringLiteral("官方话术");
}

Future<Unit> OfficialSpeechVm::init() {
    return loadPage(1);
}

Future<Unit> OfficialSpeechVm::search() {
    // The keyword is taken over only here, so paging keeps the submitted one even if the field has
    // been edited since.
    keyword_ = search_->trimmed();
    return loadPage(1);
}

Future<Unit> OfficialSpeechVm::loadPage(int page) {
    const quint64 generation = ++generation_;
    loading_ = true;
    Q_EMIT changed();
    Future<Unit> done;
    const std::optional<QString> keyword =
        keyword_.isEmpty() ? std::nullopt : std::optional<QString>(keyword_);
    Api::apiLiveSpeechList(page, category_, keyword)
        .then(this, [this, page, generation, done](const Result<ModelLiveWord> &reply) {
            // Completed before the check, so the caller of an overtaken load is not left waiting.
            done.complete(Unit{});
            // If load 2 starts before reply 1 arrives, 1 != 2 drops that reply, and loading_ stays
            // true for load 2.
            if (generation != generation_)
                return; // a newer load answers for the screen
            if (reply.ok()) {
                lastPage_ = int(std::max<qint64>(1, reply->lastPage.value_or(1)));
                // Needs lastPage_ set first and at least 1, as std::clamp requires ordered bounds.
                // Page 5 of 3 becomes 3.
                page_ = int(std::clamp<qint64>(reply->currentPage.value_or(page), 1, lastPage_));
                speeches_ = reply->data.value_or(QList<LiveWordItem>{});
            } else {
                // The service client has shown the error; page and last page stay.
                LogUtils::e(reply.error() + QStringLiteral(" apiLiveSpeechList"));
                speeches_.clear();
            }
            loading_ = false;
            Q_EMIT changed();
        });
    return done;
}
