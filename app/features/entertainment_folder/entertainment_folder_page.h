#pragma once

#include "features/entertainment_folder/entertainment_content_card.h"

#include <QWidget>

class EntertainmentCategoryPanel;
class EntertainmentFolderVm;
class EntertainmentLinesPanel;
class QPushButton;

// The top bar of the folder page: its title and the button that writes a new line.
class EntertainmentTopFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit EntertainmentTopFilterBar(std::function<void()> onCreated, QWidget *parent = nullptr);
    QPushButton *createButton() const { return create_; }

private:
    QPushButton *create_;
};

// "/entertainment-folder": the user's interaction categories on the left (shown ones in the
// board's order, hidden ones folded below) and the selected category's lines on the right, the
// service's and the user's own, ten at a time. With `manage` the category management sheet
// opens once the page is on screen.
class EntertainmentFolderPage : public QWidget {
    Q_OBJECT
public:
    explicit EntertainmentFolderPage(bool manage, QWidget *parent = nullptr);
    ~EntertainmentFolderPage() override;

    EntertainmentFolderVm *viewModel() const { return vm_; }
    EntertainmentCategoryPanel *categoryPanel() const { return categories_; }
    EntertainmentLinesPanel *linesPanel() const { return lines_; }

    void openManageSheet();
    // What the card menu leaves to the page: the detail dialog and deleting an own line.
    void handleContentLineMenu(EntertainmentContentMenuAction action, const ContentItem &line);
    // Asks for the board mode, then opens the line on the interaction board.
    void onLineTap(const ContentItem &line);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reloadLines();
    void showDetail(const ContentItem &line);

    EntertainmentFolderVm *vm_;
    bool manage_;
    bool manageOpened_ = false;
    EntertainmentCategoryPanel *categories_;
    EntertainmentLinesPanel *lines_;
};
