#pragma once

#include "models/folder_item.h"

#include <QWidget>

#include <functional>

class QToolButton;

// A hidden category in the folder page's list of hidden ones: its picture, its title and a
// green plus that shows it again. Tapping the row selects it.
class EntertainmentHiddenCategoryRow : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb accentColor = 0xFF249393;
    static constexpr QRgb showColor = 0xFF33BD52;

    EntertainmentHiddenCategoryRow(const FolderItem &category, std::function<void()> onShow,
                                   std::function<void()> onTap, bool selected,
                                   QWidget *parent = nullptr);
    QToolButton *showButton() const { return show_; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> onTap_;
    QToolButton *show_;
};
