#pragma once

#include "models/folder_item.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class EntertainmentFolderVm;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class RowDragReorder;

// The folder page's category card: the shown categories (reordered by their grips, hidden by
// their orange button) and, folded under them, the hidden ones (shown again by their green
// button). A tap on a row selects its category.
class EntertainmentCategoryPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 280;
    static constexpr int rowSpacing = 6;
    static constexpr int revealTries = 16;
    static constexpr int revealMs = 300;

    explicit EntertainmentCategoryPanel(EntertainmentFolderVm *vm, QWidget *parent = nullptr);

    bool hiddenOpen() const { return hiddenOpen_; }
    QScrollArea *shownScroll() const { return shownScroll_; }
    QToolButton *hiddenToggle() const { return hiddenToggle_; }
    // The row of a shown category, while it is on show.
    QWidget *shownRow(qint64 id) const { return rowKeys_.value(id); }

Q_SIGNALS:
    void manageRequested();

private:
    void render();
    void renderShown();
    void renderHidden();
    QWidget *buildShownRow(const FolderItem &category, bool selected, QWidget **grip);
    void showAgain(const FolderItem &category);
    void revealShownRow(qint64 id, int tries);
    int listHeightForHidden() const;
    QString rowsSignature() const;

    EntertainmentFolderVm *vm_;
    QStackedWidget *shownStack_;
    QScrollArea *shownScroll_;
    QWidget *shownList_;
    QVBoxLayout *shownLayout_;
    RowDragReorder *drag_;
    QList<int> dragPositions_; // the list position of each draggable row
    QHash<qint64, QPointer<QWidget>> rowKeys_;
    QToolButton *hiddenToggle_;
    QScrollArea *hiddenScroll_;
    QWidget *hiddenList_;
    QVBoxLayout *hiddenLayout_;
    bool hiddenOpen_ = false;
    QString shownSignature_; // what the rows on show were built from
};
