#pragma once

#include "models/model_folder.h"
#include "widgets/drag_scroll_row.h"

#include <QList>

class QVariantAnimation;

// One folder chip: white with a soft shadow and a bold label in the seed colour when chosen,
// else transparent with a grey label; the change is animated over 160 ms, hovering lightens it.
class FolderChip : public QWidget {
    Q_OBJECT
public:
    FolderChip(const QString &label, bool selected, QWidget *parent = nullptr);

    QString label() const { return label_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;

    static constexpr int chipHeight = 32;
    static constexpr int animationMs = 160;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString label_;
    bool selected_;
    bool hovered_ = false;
    double shown_; // 0 plain .. 1 chosen, animated
    QVariantAnimation *animation_;
};

// The folder chips in one row that scrolls sideways, 4 px apart. The chosen chip is brought
// into view, at 40 % of the visible width, in 220 ms.
class FolderChipBar : public QWidget {
    Q_OBJECT
public:
    explicit FolderChipBar(QWidget *parent = nullptr);

    // Rebuilds the chips when the folders changed; otherwise only moves the choice.
    void setFolders(const QList<ModelFolder> &folders, int revision, int selectedIndex);
    QList<FolderChip *> chips() const { return chips_; }
    DragScrollRow *row() const { return row_; }

    static constexpr int chipGap = 4;
    static constexpr int scrollMs = 220;

Q_SIGNALS:
    void onSelected(int position);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void _syncKeys(const QList<ModelFolder> &folders);
    void _ensureSelectedVisible();

    DragScrollRow *row_;
    QList<FolderChip *> chips_;
    QVariantAnimation *scroll_;
    int revision_ = -1;
    int selectedIndex_ = -1;
};
