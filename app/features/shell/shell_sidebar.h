#pragma once

#include "features/shell/shell_nav_items.h"

#include <QAbstractButton>
#include <QList>
#include <QPixmap>
#include <QWidget>

class QLabel;

// One sidebar row: its icon and label, tinted while it is the current route.
class ShellSidebarNavTile : public QAbstractButton {
    Q_OBJECT
public:
    ShellSidebarNavTile(const ShellNavItem &item, QWidget *parent = nullptr);

    const ShellNavItem &item() const { return item_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ShellNavItem item_;
    QPixmap icon_;
    bool selected_ = false;
};

// The frame's fixed left column: the logo and name, the nine rows, the version and the
// customer-service link.
class ShellSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 260;

    explicit ShellSidebar(QWidget *parent = nullptr);

    // The location of the routed page; its query is ignored.
    void setCurrentLocation(const QString &location);
    const QList<ShellSidebarNavTile *> &tiles() const { return tiles_; }

Q_SIGNALS:
    void customerServiceRequested();

private:
    QWidget *buildHeader();
    QWidget *buildFooter();

    QList<ShellSidebarNavTile *> tiles_;
};
