/*
 * Fills a title and a text controller from one of several sources, and turns their content back
 * into a single save request. init starts whatever the arguments ask for: a detail request, a
 * timer that polls a transcription, or a ready document. Text from each source passes through
 * _loadContent, which also refreshes the plain copy used for counting. Four state members
 * (loading_, loadError_, polling_ and saving_) decide whether editing is allowed, and they are
 * updated before changed is emitted, so a listener that rereads the model in its slot sees the new
 * state. Saving takes two steps: planSave builds the data, then save sends it.
 */
#include "features/phrases_page/edit_word/edit_word_vm.h"

#include "core/api/api.h"
#include "core/api/http_types.h"
#include "core/utils/clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/progress_value.h"
#include "core/utils/text_clip.h"
#include "core/utils/text_controller.h"
#include "core/utils/tool.h"
#include "features/phrases_page/editor/office_rich_paste.h"
#include "features/phrases_page/editor/rich_text_controller.h"
#include "provider/folder_mixin.h"

#include <QCoreApplication>
#include <QRandomGenerator>

namespace {
void logError(const QString &error, const char *where) {
    LogUtils::e(error + QLatin1Char(' ') + QLatin1String(where));
}

// What Tool::cleanString drops, counted as characters: a surrogate pair is one.
int outsideBmpCharacters(const QString &text) {
    // An emoji stored as a high and a low surrogate takes two UTF-16 units but adds one: "a",
    // emoji, "b" is four units and gives 1. A surrogate without its partner also adds one.
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isSurrogate())
            continue;
        ++count;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    return count;
}
} // namespace

EditWordVm::EditWordVm(const EditWordArgs &args, std::optional<ModelSetting> serverSettings,
                       QObject *parent)
    : QObject(parent)
    , args_(args)
    , settings_(std::move(serverSettings))
    , title_(new TextController(this))
    , word_(new RichTextController(this))
    , progress_(new ProgressValue(0, this)) {
    installOfficePasteHooks(*word_);
    connect(word_, &RichTextController::contentChanged, this, &EditWordVm::onWordChanged);
}

EditWordVm::~EditWordVm() {
    stopPoll();
}

bool EditWordVm::canEdit() const {
    return !loading_ && !loadError_ && !polling_ && !saving_;
}

bool EditWordVm::canSave() const {
    return canEdit();
}

QString EditWordVm::readingTime() const {
    // Dividing by 4.0 rather than 4 keeps the fraction: 10 units give 2.5, not 2.
    return Tool::constructTime(wordCount() / 4.0);
}

void EditWordVm::init() {
    // The checks are independent, not alternatives. With no id, transfer or document nothing
    // starts, no flag is raised, and the empty dialog can be edited at once.
    if (args_.id) {
        if (args_.isOfficial)
            _getOfficialTextDetail();
        else
            _getTextDetail();
    }
    if (args_.isTransfer && args_.fileNo)
        _checkTranslateResult(*args_.fileNo);
    if (args_.documentItem) {
        const WordItem &item = *args_.documentItem;
        title_->setText(item.title.isEmpty() ? QStringLiteral("文档识别结果") : item.title);
        _loadContent(item.content, args_.documentIsPlainText);
        currentTitle_ = title_->text();
        Q_EMIT changed();
    }
}

void EditWordVm::setTitle(const QString &text) {
    const QString kept = TextClip::head(text, titleUnits);
    // planSave sends currentTitle_, not the controller's text, so both must receive the same cut
    // title. Titles set by the load paths do not pass through this cut.
    title_->setText(kept);
    currentTitle_ = kept;
    Q_EMIT changed();
}

void EditWordVm::chooseFolder(const ModelFolder &folder) {
    folder_ = folder;
    Q_EMIT changed();
}

void EditWordVm::onWordChanged() {
    // The plain copy is refreshed before the signal because wordCount and readingTime are computed
    // from it.
    _syncPlainWord();
    Q_EMIT changed();
}

void EditWordVm::_loadContent(const QString &text, bool plainText) {
    if (plainText)
        word_->loadPlainText(text);
    else
        word_->loadManuscript(text);
    _syncPlainWord();
}

void EditWordVm::_syncPlainWord() {
    QString text = word_->plainText();
    // Only one trailing newline goes: "ab\n\n" becomes "ab\n" and counts as 3.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    plainWord_ = text;
}

void EditWordVm::finishLoad(const std::optional<QString> &error) {
    loading_ = false;
    // An error stays in loadError_ and keeps canEdit false; passing nullopt is what opens the
    // dialog for editing.
    loadError_ = error;
    Q_EMIT changed();
}

void EditWordVm::_getTextDetail() {
    loading_ = true;
    Q_EMIT changed();
    Api::apiWordDetail(*args_.id).then(this, [this](const Result<WordItem> &r) {
        if (!r.ok()) {
            logError(r.error(), "EditWordVm::_getTextDetail");
            finishLoad(r.error());
            return;
        }
        // _getFolderForCurrent dereferences loaded_, so it must be set first. loading_ stays true
        // until the folder lookup ends too, so no save can go out before folder_ is known.
        loaded_ = r.value();
        title_->setText(r->title);
        currentTitle_ = r->title;
        _loadContent(r->content, false);
        _getFolderForCurrent();
    });
}

void EditWordVm::_getOfficialTextDetail() {
    loading_ = true;
    Q_EMIT changed();
    Api::apiLiveSpeechDetail(*args_.id).then(this, [this](const Result<LiveWordItem> &r) {
        if (!r.ok()) {
            logError(r.error(), "EditWordVm::_getOfficialTextDetail");
            finishLoad(r.error());
            return;
        }
        title_->setText(r->title);
        currentTitle_ = r->title;
        _loadContent(r->content, false);
        // loaded_ and folder_ stay empty for an official speech: saving it adds a new script, in
        // no folder unless the user chose one.
        finishLoad(std::nullopt);
    });
}

// The record's folder stays the script's folder unless the user picks another: when the folder
// list cannot be read, or the folder is beyond its first 100 entries, the record's own id (and
// the folder title the service sent with it) is kept rather than cleared on saving.
void EditWordVm::_getFolderForCurrent() {
    const std::optional<qint64> folderId = loaded_->folderId;
    const ModelFolder ownFolder{folderId, loaded_->folderTitle, {}, {}, {}, {}, {}};
    FolderMixin().getFoldersMixin().then(
        this, [this, folderId, ownFolder](const Result<QList<ModelFolder>> &r) {
            if (!r.ok()) {
                logError(r.error(), "EditWordVm::_getFolderForCurrent");
                if (folderId)
                    folder_ = ownFolder;
                finishLoad(std::nullopt);
                return;
            }
            folder_ = ModelFolder{};
            // The folderId test keeps an entry without an id from matching a record without a
            // folder.
            for (const ModelFolder &folder : r.value())
                if (folderId && folder.id == folderId)
                    folder_ = folder;
            // For a record in folder 7 that is not listed, a full list of 100 may have cut it off,
            // so the record's own folder is kept. A list of 30 is complete, so folder_ stays
            // without an id and the save sends none.
            if (!folder_->id && folderId && r->size() >= folderLimit)
                folder_ = ownFolder;
            finishLoad(std::nullopt);
        });
}

void EditWordVm::_checkTranslateResult(const QString &fileNo) {
    if (settings_ && settings_->config)
        voiceFindUrl_ = settings_->config->voiceFindUrl;
    polling_ = true;
    poll_ = new ClockTimer(this);
    poll_->setInterval(pollIntervalMs);
    connect(poll_, &ClockTimer::timeout, this, &EditWordVm::tick);
    poll_->start();
    Q_EMIT pollStarted();
    Q_EMIT changed();
}

void EditWordVm::tick() {
    // 720 ticks of 5000 ms make 3600 s. The comparison comes after the increment, so tick 720
    // still asks and tick 721 gives up.
    if (++polls_ > pollLimit) {
        logError(QStringLiteral("转写任务超时 ") + *args_.fileNo, "EditWordVm::tick");
        stopPoll();
        Q_EMIT changed();
        Q_EMIT pollEnded(true);
        return;
    }
    QRandomGenerator *random = QRandomGenerator::global();
    const int step = int(random->bounded(2));
    const int progress = progress_->value();
    // The bar is an estimate, not the job's real progress: it gains 0 to 3 a tick, never goes back
    // and stops at 99. From 98, a step of 1 gives 99 directly, and a step of 0 adds 0 to 3 capped
    // at 99.
    progress_->setValue(progress + step < 99 ? qMin(99, progress + int(random->bounded(4))) : 99);
    if (voiceFindUrl_.isEmpty()) {
        logError(QStringLiteral("没有转写状态地址 voice_find_url"), "EditWordVm::tick");
        return;
    }
    Api::apiLiveTranslateDetail(voiceFindUrl_, *args_.fileNo)
        .then(this, [this](const Result<ModelTransferResult> &r) {
            // An answer slower than the interval can overlap the next query. Once polling has
            // ended, late answers are dropped, or a second finished one would load its text over
            // the user's edits.
            if (!polling_)
                return;
            // One failed query does not end the job; the next tick asks again.
            if (!r.ok()) {
                logError(r.error(), "EditWordVm::_checkTranslateResult");
                return;
            }
            // Status 2 and -1 end the polling; any other value waits for the next tick.
            if (r->status == 2) {
                stopPoll();
                title_->setText(QStringLiteral("识别结果"));
                currentTitle_ = QStringLiteral("识别结果");
                _loadContent(r->content, true);
                Q_EMIT changed();
                Q_EMIT pollEnded(false);
            } else if (r->status == -1) {
                stopPoll();
                Q_EMIT changed();
                Q_EMIT pollEnded(true);
            }
        });
}

void EditWordVm::stopPoll() {
    if (!polling_)
        return;
    // Clearing the flag makes a second call do nothing and tells answers still on their way that
    // they are no longer wanted.
    polling_ = false;
    delete poll_.data();
}

EditWordSavePlan EditWordVm::planSave() {
    _syncPlainWord();
    const QString content = Tool::filterExtraNewlines(word_->manuscript());
    EditWordSavePlan plan;
    plan.title = currentTitle_;
    plan.content = Tool::cleanString(content);
    plan.folderId = folder_ ? folder_->id : std::nullopt;
    // Counted on the text before cleanString, since the cleaned text no longer holds these
    // characters.
    plan.removedCharacters = outsideBmpCharacters(content);
    return plan;
}

Future<bool> EditWordVm::save(const EditWordSavePlan &plan) {
    if (!canSave())
        return Future<bool>::ready(false);
    saving_ = true;
    saveError_.reset();
    Q_EMIT changed();
    // No local check of the title: an untitled script goes as it is and the service answers.
    const bool adding = !args_.id || args_.isOfficial;
    const Future<Unit> request =
        adding ? Api::apiAddWord(plan.title, plan.content, plan.folderId)
               : Api::apiUpdateWord(*args_.id, plan.title, plan.content, plan.folderId);
    Future<bool> done;
    // The application, not this model, waits for the answer: a user who leaves during a slow
    // save still learns how it went, and the script list still shows it.
    QPointer<EditWordVm> self(this);
    request.then(QCoreApplication::instance(), [self, done](const Result<Unit> &r) {
        if (!r.ok())
            logError(r.error(), "EditWordVm::save");
        // The model leaves its saving state before done completes, so code waiting on the future
        // finds saving() already false.
        if (self)
            self->finishSave(r);
        done.complete(r.ok() ? Result<bool>(true) : Result<bool>::failure(r.error()));
    });
    return done;
}

void EditWordVm::finishSave(const Result<Unit> &sent) {
    saving_ = false;
    if (!sent.ok() && HttpText::isUnreachable(sent.error()))
        saveError_ = sent.error();
    Q_EMIT changed();
}
