// The category rails, a category press and the lines it brings into the lower panel.
#include "core/api/api.h"
#include "core/utils/log_utils.h"
#include "core/utils/toast_layer.h"
#include "features/entertainment_board/entertainment_board_page_state.h"
#include "features/entertainment_board/entertainment_voice_search.h"
#include "features/entertainment_board/yule_sse_mixin.h"
#include "features/phrases_page/board/board_view_model.h"

#include <memory>
#include <utility>

namespace {
const QString kSystemLabel = QStringLiteral("弹系统");
const QString kUserLabel = QStringLiteral("弹我的");
} // namespace

bool EntertainmentBoardPageState::isSystemCategory(const FolderItem &category) {
    return category.isSystem == 1;
}

// The asked category must have an id of its own; otherwise two categories without one would
// compare equal and both light up.
bool EntertainmentBoardPageState::isSelected(const FolderItem &category) const {
    return _selectedCategory && category.id && _selectedCategory->id == category.id;
}

// Fetches the categories and deals them out to the two rails. The future completes with Unit after
// a failure too, so it tells only that the request is over; the earlier rails then stay as they
// were.
Future<Unit> EntertainmentBoardPageState::_getCateList() {
    Future<Unit> done;
    Api::apiNewCategoryList().then(this, [this, done](const Result<ModelYuleFolder> &folders) {
        if (disposed_)
            return done.complete(Unit{});
        if (!folders.ok()) {
            // The service client has shown its message where there is one.
            LogUtils::e(QStringLiteral("Uncaught Zone Error: 获取互动分类失败 ") + folders.error());
            return done.complete(Unit{});
        }
        const QList<FolderItem> shown = folders->showList.value_or(QList<FolderItem>());
        _leftCategories.clear();
        _rightCategories.clear();
        // Even positions go left and odd ones right: of five categories, 0, 2 and 4 land on the
        // left, 1 and 3 on the right.
        for (qsizetype i = 0; i < shown.size(); ++i)
            (i % 2 == 0 ? _leftCategories : _rightCategories).append(shown.at(i));
        Q_EMIT categoriesChanged();
        done.complete(Unit{});
    });
    return done;
}

// Both outcomes complete the future with a list, so a failed request and an empty category look
// the same to the caller.
Future<QList<ContentItem>> EntertainmentBoardPageState::_loadUserYuleWordList(qint64 categoryId) {
    Future<QList<ContentItem>> done;
    Api::apiGetUserList(categoryId)
        .then(this, [done](const Result<ModelYuleFolderContent> &content) {
            // Lines that cannot be loaded count as none.
            if (!content.ok()) {
                LogUtils::e(QStringLiteral("获取自定义台词失败 ") + content.error());
                return done.complete(QList<ContentItem>());
            }
            done.complete(content->list.value_or(QList<ContentItem>()));
        });
    return done;
}

// Handles a press on a category: empties the panel at once, loads the user's own lines, then
// either starts the system stream or plays the first user line. The generation taken here is
// compared again after each wait, so only the latest press may fill the panel.
Future<Unit> EntertainmentBoardPageState::_handleYuleButtonType(const FolderItem &category) {
    if (disposed_)
        return Future<Unit>::ready(Unit{});
    // A voice search result and a selected category compete for the panel, so the search gives way
    // before the new selection is set.
    _clearVoiceSearchState();
    viewModel().pause();
    const int generation = ++categoryGeneration_;
    _selectedCategory = category;
    _userLines.clear();
    setYuleTitle(category.title);
    setYuleText(QString());
    Q_EMIT categoriesChanged();
    Q_EMIT changed();
    showLoading(QStringLiteral("加载中"));
    // Without an id there is nothing to request. The toast opened just above has to be closed on
    // this path too.
    if (!category.id) {
        closeLoading();
        LogUtils::e(QStringLiteral("Uncaught Zone Error: 互动分类缺少 id ") + category.title);
        return Future<Unit>::ready(Unit{});
    }
    Future<Unit> done;
    _loadUserYuleWordList(*category.id)
        .then(this, [this, category, generation, done](const Result<QList<ContentItem>> &lines) {
            // If press 5 is still loading when press 6 comes, the reply to 5 finds 6 here and
            // leaves. It must not close the toast either, which by then belongs to press 6.
            if (disposed_ || generation != categoryGeneration_)
                return done.complete(Unit{});
            _userLines = lines.ok() ? lines.value() : QList<ContentItem>();
            // Emitted before the stream starts, so the user segment shows its count while the
            // system line is still arriving.
            Q_EMIT changed();
            if (isSystemCategory(category)) {
                // The press has already put up a toast, hence false; its own generation goes along
                // so that the stream becomes outdated together with it.
                _startSystemYuleSse(category, false, generation)
                    .then(this, [this, generation, done](const Result<Unit> &) {
                        // Closes the toast also after a flow that failed before its first piece.
                        if (!disposed_ && generation == categoryGeneration_)
                            closeLoading();
                        done.complete(Unit{});
                    });
                return;
            }
            closeLoading();
            if (_userLines.isEmpty())
                ToastLayer::instance().showText(QStringLiteral("该分类下没有数据"));
            else
                showUserLine(_userLines.takeFirst());
            done.complete(Unit{});
        });
    return done;
}

void EntertainmentBoardPageState::showUserLine(const ContentItem &line) {
    setYuleTitle(_selectedCategory ? _selectedCategory->title : yuleTitle());
    setYuleText(line.content);
    Q_EMIT changed();
    viewModel().playYule();
}

// Streams one line for a system category into the panel and plays it when it is complete. The
// caller passes a generation it has already made current; showLoading is for a caller that has no
// toast up yet.
Future<Unit> EntertainmentBoardPageState::_startSystemYuleSse(const FolderItem &category,
                                                              bool showLoading, int generation) {
    if (showLoading)
        this->showLoading(QStringLiteral("生成中"));
    // Only the flow of the latest press reaches the panel; the progress toast goes at its
    // first piece.
    const auto current = [this, generation] {
        return !disposed_ && generation == categoryGeneration_;
    };
    // Shared, because the callbacks and the completion handler outlive this call. It is true until
    // the first piece arrives.
    auto waiting = std::make_shared<bool>(true);
    YuleSseCallbacks callbacks;
    callbacks.onStart = [this, current](const QString &) {
        if (current())
            setYuleText(QString());
    };
    callbacks.onMessage = [this, current, waiting](const QString &text) {
        if (!current())
            return;
        // Reads and clears the flag in one step, so the toast is closed once however many pieces
        // follow.
        if (std::exchange(*waiting, false))
            closeLoading();
        appendYuleText(text);
    };
    callbacks.onError = [this, current](const QString &) {
        if (current())
            setYuleText(QString());
    };
    callbacks.onDone = [this, current] {
        // An empty text means that no piece came or that onError cleared it, and then there is
        // nothing to play.
        if (current() && !yuleText().isEmpty())
            viewModel().playYule();
    };
    Future<Unit> done;
    sse_->handleSSEFlow(category, callbacks)
        .then(this, [this, category, generation, waiting, done](const Result<YuleFlowEnd> &end) {
            // A flow that a later press or a voice search replaced sets no title.
            const bool current =
                end.ok() && end.value() == YuleFlowEnd::ended && generation == categoryGeneration_;
            if (!disposed_ && current) {
                setYuleTitle(category.title);
                Q_EMIT changed();
            }
            // waiting still being true means that no piece has closed the toast.
            if (*waiting && !disposed_ && current)
                closeLoading();
            done.complete(Unit{});
        });
    return done;
}

void EntertainmentBoardPageState::_clearYuleCategoryState() {
    _selectedCategory.reset();
    _userLines.clear();
    Q_EMIT categoriesChanged();
    Q_EMIT changed();
}

void EntertainmentBoardPageState::_clearVoiceSearchState() {
    voiceSearch_->_clearVoiceSearchState();
}

bool EntertainmentBoardPageState::_isSideCategoryMode() const {
    return _selectedCategory.has_value() && !voiceSearch_->_isVoiceSseMode();
}

// Plays the next of the user's lines and removes it. The list is not loaded again here, so once it
// is used up further taps do nothing.
void EntertainmentBoardPageState::_onTapUserYuleWord() {
    if (_userLines.isEmpty() || disposed_)
        return;
    const ContentItem line = _userLines.takeFirst();
    setYuleText(line.content);
    Q_EMIT changed();
    viewModel().playYule();
}

void EntertainmentBoardPageState::_onTapSystemYuleWord() {
    if (!_selectedCategory || !isSystemCategory(*_selectedCategory) || disposed_)
        return;
    viewModel().pause();
    // The new line replaces whatever the category's earlier request was still bringing.
    _startSystemYuleSse(*_selectedCategory, true, ++categoryGeneration_);
}

void EntertainmentBoardPageState::popCustomLine(bool system) {
    // A reference into the search's own result, so the line taken below is gone from there too and
    // the segment's count drops by one.
    std::optional<ModelInteractionGetRandList> &found = voiceSearch_->customResult();
    if (!found || disposed_)
        return;
    std::optional<QList<RandomContent>> &list = system ? found->sysList : found->userList;
    if (!list || list->isEmpty())
        return;
    setYuleText(list->takeFirst().content);
    viewModel().playYule();
    Q_EMIT changed();
}

// True exactly when popSegments() has something to offer; the two tests have to be changed
// together.
bool EntertainmentBoardPageState::popMode() const {
    return (customResult() && !_selectedCategory) || _isSideCategoryMode();
}

// Builds the segments anew from the present state. A voice result gives both, also with a count of
// 0; a system category gives system and user, a user category the user segment alone.
QList<YuleRandSegment> EntertainmentBoardPageState::popSegments() {
    using Kind = YuleRandSegment::Kind;
    QList<YuleRandSegment> segments;
    if (const auto &found = customResult(); found && !_selectedCategory) {
        const auto size = [](const std::optional<QList<RandomContent>> &list) {
            return list ? int(list->size()) : 0;
        };
        segments.append({Kind::system, kSystemLabel, size(found->sysList), false,
                         [this] { popCustomLine(true); }});
        segments.append({Kind::user, kUserLabel, size(found->userList), false,
                         [this] { popCustomLine(false); }});
        return segments;
    }
    if (!_isSideCategoryMode())
        return segments;
    // System lines are streamed on demand, so there is no stock to count: the segment passes 0 and
    // sets the flag that counted ones leave false. With three user lines left, the pair reads 0
    // and true, then 3 and false.
    if (isSystemCategory(*_selectedCategory))
        segments.append({Kind::system, kSystemLabel, 0, true, [this] { _onTapSystemYuleWord(); }});
    segments.append(
        {Kind::user, kUserLabel, int(_userLines.size()), false, [this] { _onTapUserYuleWord(); }});
    return segments;
}
