#pragma once

#include "widgets/board/board_text_view_model.h"

#include <QPixmap>

class QPainter;
#include <QWidget>

#include <optional>

// The guide line: a 2 px dashed strip across the board at the engine's guide-line top. It is
// an overlay over the whole board that lets every pointer event through.
class WidgetXuXianRender : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kThickness = 2;

    explicit WidgetXuXianRender(BoardTextViewModel &viewModel, QWidget *parent = nullptr);

    void setConfig(const BoardGuideLineLook &config);
    // The lowest allowed top of the line; none = no bound.
    void setMaxTop(std::optional<qreal> maxTop);
    void refresh() { update(); }
    // The strip in this widget's coordinates.
    QRectF lineRect() const;
    // Draws the line with a painter set to this widget's coordinates; also how an opaque
    // board list above draws the line beneath its text.
    void paintLine(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QPixmap &tintedTile();

    BoardTextViewModel &viewModel_;
    BoardGuideLineLook config_;
    std::optional<qreal> maxTop_;
    QPixmap tile_;
    QPixmap tinted_;
    QColor tintedColor_;
};
