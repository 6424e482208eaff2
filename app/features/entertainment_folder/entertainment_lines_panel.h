#pragma once

#include "features/entertainment_folder/entertainment_content_card.h"

#include <QPushButton>
#include <QWidget>

class EntertainmentFolderVm;
class PaginationBar;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// One of the two source chips above the lines: "系统" or "我的".
class EntertainmentDetailTabChip : public QPushButton {
    Q_OBJECT
public:
    EntertainmentDetailTabChip(const QString &label, const QString &icon,
                               QWidget *parent = nullptr);
    void setSelected(bool selected);

private:
    QString icon_;
};

// The folder page's lines panel: the selected category's title, the two source chips, the
// current page of lines of the chosen source and the page bar.
class EntertainmentLinesPanel : public QWidget {
    Q_OBJECT
public:
    EntertainmentLinesPanel(EntertainmentFolderVm *vm, EntertainmentContentCard::Actions actions,
                            QWidget *parent = nullptr);

    PaginationBar *pages() const { return pages_; }
    QList<EntertainmentContentCard *> cards() const;

private:
    void render();
    QWidget *buildTabs();

    EntertainmentFolderVm *vm_;
    EntertainmentContentCard::Actions actions_;
    QLabel *title_;
    QToolButton *refresh_;
    QWidget *tabs_;
    EntertainmentDetailTabChip *systemChip_ = nullptr;
    EntertainmentDetailTabChip *ownChip_ = nullptr;
    QStackedWidget *body_;
    QWidget *rows_;
    QVBoxLayout *rowsLayout_;
    QLabel *empty_;
    PaginationBar *pages_;
};
