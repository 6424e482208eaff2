#pragma once

#include "features/entertainment_board/yule_rand_segment.h"
#include "widgets/board/board_text_view_model.h"

#include <QWidget>

class BoardScriptList;
class BoardScrollController;
class ElidedTextLabel;
class EntertainmentPopGroup;
class QHBoxLayout;

// The title of the lower panel's header as plain text on one line, after a label icon.
class EntertainmentYuleTitle : public QWidget {
    Q_OBJECT
public:
    explicit EntertainmentYuleTitle(QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ElidedTextLabel *label_;
};

// The lower panel of the interaction board: a dark header with the title block and the pop
// group, and below it the interaction text, scrolled by the engine's lower-panel controller.
class EntertainmentYulePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 48;
    static constexpr int kTitleGap = 12;
    static constexpr qreal kBottomSpace = 12;
    static constexpr qreal kScrollBarThickness = 2;

    explicit EntertainmentYulePanel(BoardScrollController &controller, QWidget *parent = nullptr);

    // The header shows when there is a title or the pop group is on.
    void setHeader(const QString &title, bool popMode, const QList<YuleRandSegment> &segments);
    void setText(const QString &text);
    void setLook(const BoardTextLook &look);
    // The part of the header that shows the title; another block may take its place.
    QHBoxLayout *titleSlot() const { return titleSlot_; }
    EntertainmentYuleTitle *defaultTitle() const { return title_; }
    QWidget *header() const { return header_; }
    EntertainmentPopGroup *popGroup() const { return popGroup_; }
    BoardScriptList &list() const { return *list_; }
    const QString &text() const { return text_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QWidget *header_;
    QHBoxLayout *titleSlot_;
    EntertainmentYuleTitle *title_;
    QWidget *titleGap_;
    EntertainmentPopGroup *popGroup_;
    BoardScriptList *list_;
    QString text_;
};
