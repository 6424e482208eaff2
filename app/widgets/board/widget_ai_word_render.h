#pragma once

#include "widgets/board/board_text_segments.h"
#include "widgets/board/board_text_view_model.h"

#include <QWidget>

#include <optional>

class BoardScriptList;

// The board's script: the engine's segments between the two spacers in the painted list,
// the spoken part greyed in speech-following mode; every end of a scroll is reported to the
// engine's read-back in that mode.
class WidgetAiWordRender : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kMinBottomSpacer = 10;

    explicit WidgetAiWordRender(BoardTextViewModel &viewModel, QWidget *parent = nullptr);
    ~WidgetAiWordRender() override;

    void setConfig(const BoardTextLook &config);
    // The height the bottom spacer is measured from; the board page passes the window height.
    void setHeight(qreal height);
    // The lowest top the first segment may start at (the guide line's bound on a short board);
    // none = no bound.
    void setMaxTop(std::optional<qreal> maxTop);
    // Takes the engine's current state; call it whenever the engine notifies.
    void refresh();

    BoardScriptList &list() { return *list_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLook();
    void placeList();
    void onScrollEnded();

    BoardTextViewModel &viewModel_;
    BoardScriptList *list_;
    BoardTextLook config_;
    qreal height_ = 0;
    std::optional<qreal> maxTop_;
    QStringList shownSegments_;
    QList<QList<BoardStyleRun>> shownRuns_;
    BoardTextSegments segments_;
};
