#pragma once

#include "core/async/future.h"
#include "core/router/app_router.h"
#include "core/utils/de_bouncer.h"
#include "core/utils/loading.h"
#include "core/utils/text_controller.h"
#include "features/entertainment_board/yule_rand_segment.h"
#include "features/phrases_page/board/board_page_vm.h"
#include "models/content_item.h"
#include "models/folder_item.h"
#include "models/model_interaction_get_rand_list.h"

#include <QObject>

#include <optional>

class BoardViewModel;
class EntertainmentVoiceSearch;
class YuleSseMixin;

// The interaction board's state: the script on the prompter (the engine and the board frame's
// state, shared with the script board), the interaction text and its title in the lower
// panel, the categories of the two rails, the selected category with the queue of its own
// lines, and the height of the prompter area. The last category press wins: an answer for an
// earlier press never fills the panel of a later one.
class EntertainmentBoardPageState : public QObject {
    Q_OBJECT
public:
    static constexpr qreal kInitialPrompterHeight = 320;
    static constexpr qreal kMinPrompterHeight = 50;
    // Room kept below the prompter area: the splitter, the lower panel and the toolbar.
    static constexpr qreal kLowerReserve = 30 + 200;
    static constexpr int kPickerDebounceMs = 500;

    EntertainmentBoardPageState(const EntertainmentBoardRouteExtra &extra,
                                const BoardPageProviders &providers, QObject *parent = nullptr);
    ~EntertainmentBoardPageState() override;

    const EntertainmentBoardRouteExtra &extra() const { return extra_; }
    // The board frame: background opacity, hover, always on top, full screen, the prompter
    // settings and the ways off the board.
    BoardPageVm &frame() const { return *frame_; }
    BoardViewModel &viewModel() const;

    // The start before the first frame: opacity and settings, the rails.
    void start();
    // After the first frame: the prompter area takes its share of the window, the window
    // becomes the board frame and stays on top, the engine starts and loads the route's line.
    Future<Unit> afterFirstFrame(qreal windowHeight);

    // The prompter area, kept between 50 and the window height less 230 (never below 50).
    qreal prompterHeight() const { return _prompterHeight; }
    void setWindowHeight(qreal windowHeight);
    void dragSplitter(qreal delta);
    bool splitterHovered() const { return _splitterHovered; }
    bool splitterDragging() const { return _splitterDragging; }
    void setSplitterHovered(bool hovered);
    void setSplitterDragging(bool dragging);
    static qreal clampPrompterHeight(qreal height, qreal windowHeight);

    std::optional<qint64> scriptId() const { return _scriptId; }
    // A script chosen in the picker: [id] or [id, folder index].
    void applyPickedScript(const QList<qint64> &picked);

    // The lower panel: its text and title line, and the text of the last voice search. Each
    // holder notifies its own changes.
    TextController &yuleTextHolder() const { return *_yuleText; }
    TextController &yuleTitleHolder() const { return *_yuleTitle; }
    TextController &voiceTextHolder() const { return *_voiceText; }
    QString yuleText() const { return _yuleText->text(); }
    QString yuleTitle() const { return _yuleTitle->text(); }
    void setYuleText(const QString &text) { _yuleText->setText(text); }
    void appendYuleText(const QString &text);
    void setYuleTitle(const QString &title) { _yuleTitle->setText(title); }
    // The result of the last "搜自定义" voice search, kept by the voice search.
    const std::optional<ModelInteractionGetRandList> &customResult() const;
    void setCustomResult(std::optional<ModelInteractionGetRandList> result);
    // The streamed-line flows, and the voice search with the chat bot's answers.
    YuleSseMixin &sse() const { return *sse_; }
    EntertainmentVoiceSearch &voiceSearch() const { return *voiceSearch_; }

    // The rails and the selected category.
    const QList<FolderItem> &leftCategories() const { return _leftCategories; }
    const QList<FolderItem> &rightCategories() const { return _rightCategories; }
    const std::optional<FolderItem> &selectedCategory() const { return _selectedCategory; }
    bool isSelected(const FolderItem &category) const;
    const QList<ContentItem> &userLines() const { return _userLines; }
    static bool isSystemCategory(const FolderItem &category);

    Future<Unit> _getCateList();
    Future<Unit> _handleYuleButtonType(const FolderItem &category);
    void _clearYuleCategoryState();
    void _clearVoiceSearchState();
    bool _isSideCategoryMode() const;
    void _onTapUserYuleWord();
    void _onTapSystemYuleWord();
    // The pop group under the title: pop mode and its segments, in order.
    bool popMode() const;
    QList<YuleRandSegment> popSegments();

    // Board actions.
    void keyDown(int key, const QString &label, bool autoRepeat);
    void tapPrompter();
    void toggleLoop();
    void reset();
    void debouncePicker(std::function<void()> open) { _pickerDebouncer.debounce(std::move(open)); }
    bool isDisposed() const { return disposed_; }
    // The screen goes: no answer, timer or stream reaches it afterwards.
    void dispose();

Q_SIGNALS:
    void changed();
    void yuleTextChanged();
    void yuleTitleChanged();
    // The categories or the selection changed: the rails rebuild their buttons.
    void categoriesChanged();

private:
    Future<QList<ContentItem>> _loadUserYuleWordList(qint64 categoryId);
    Future<Unit> _startSystemYuleSse(const FolderItem &category, bool showLoading, int generation);
    void showUserLine(const ContentItem &line);
    void popCustomLine(bool system);
    void showLoading(const QString &title);
    void closeLoading();

    EntertainmentBoardRouteExtra extra_;
    BoardPageVm *frame_;

    TextController *_yuleText;
    QList<FolderItem> _leftCategories;
    QList<FolderItem> _rightCategories;
    std::optional<qint64> _scriptId;
    DeBouncer _pickerDebouncer{kPickerDebounceMs};
    TextController *_yuleTitle;
    TextController *_voiceText;
    YuleSseMixin *sse_;
    EntertainmentVoiceSearch *voiceSearch_;
    qreal _prompterHeight = kInitialPrompterHeight;
    qreal windowHeight_ = 0;
    std::optional<FolderItem> _selectedCategory;
    QList<ContentItem> _userLines;
    bool _splitterHovered = false;
    bool _splitterDragging = false;

    // Each category press starts a new generation; answers of older ones are dropped.
    int categoryGeneration_ = 0;
    LoadingHandle loading_;
    bool disposed_ = false;
};
