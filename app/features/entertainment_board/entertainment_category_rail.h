#pragma once

#include "models/folder_item.h"

#include <QAbstractButton>
#include <QImage>
#include <QScrollArea>

#include <functional>

class QVBoxLayout;

// One category button of the interaction board's rails: the category's picture in a 40 px
// circle and its title below, cut at the circle's width and drawn with a white outline.
class EntertainmentCategoryButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kCircle = 40;
    static constexpr int kPicture = 28;
    static constexpr QRgb kSeedColor = 0xFF249393;

    explicit EntertainmentCategoryButton(const FolderItem &category, QWidget *parent = nullptr);

    const FolderItem &category() const { return category_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // The picture failed (no address, not HTTPS, too large, not a picture): the fallback shows.
    bool showsFallback() const { return picture_.isNull(); }
    // The title as drawn, cut to the circle's width.
    QString shownTitle() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;
    void paintFallback(QPainter &painter, const QRectF &box) const;

    FolderItem category_;
    QImage picture_;
    bool selected_ = false;
};

// A rail of category buttons, 66 px wide, scrolling vertically when they do not fit.
class EntertainmentCategoryRail : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kWidth = 66;

    explicit EntertainmentCategoryRail(QWidget *parent = nullptr);

    // Rebuilds the buttons when the categories changed; otherwise only the selection moves.
    void setCategories(const QList<FolderItem> &categories,
                       const std::function<bool(const FolderItem &)> &isSelected);
    QList<EntertainmentCategoryButton *> buttons() const { return buttons_; }

Q_SIGNALS:
    void pressed(const FolderItem &category);

private:
    QWidget *column_;
    QVBoxLayout *layout_;
    QList<EntertainmentCategoryButton *> buttons_;
};
