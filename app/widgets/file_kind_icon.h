#pragma once

#include <QWidget>

// The small drawings of the file cards: the empty card's kind (a W in a circle, a picture, a
// film reel) and the chosen file's mark (a PDF page, a play button). Painted, so they stay
// sharp at every scale.
class FileKindIcon : public QWidget {
    Q_OBJECT
public:
    enum class Shape { letterW, picture, filmReel, pdfDocument, play };

    FileKindIcon(Shape shape, int size, QWidget *parent = nullptr);
    Shape shape() const { return shape_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintLetterW(QPainter &painter, const QRectF &area) const;
    void paintPicture(QPainter &painter, const QRectF &area) const;
    void paintFilmReel(QPainter &painter, const QRectF &area) const;
    void paintPdfDocument(QPainter &painter, const QRectF &area) const;
    void paintPlay(QPainter &painter, const QRectF &area) const;

    Shape shape_;
};
