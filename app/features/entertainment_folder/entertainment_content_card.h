#pragma once

#include "models/content_item.h"

#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QToolButton;

// The entries of a line card's menu, in the order they are declared.
enum class EntertainmentContentMenuAction { detail, edit, delete_, addAndCustomize };

// One line of the selected category on the folder page: its title and time, two lines of its
// text and a menu. A tap on the text starts the board; editing and copying open the line
// editor from here, the other entries go to the page.
class EntertainmentContentCard : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(EntertainmentContentMenuAction, const ContentItem &)> onMenu;
        std::function<void()> onEdited;
        std::function<void()> onCopied;
        std::function<void(const ContentItem &)> onTap;
        // Opens the line editor and outlives the card (the list may be rebuilt meanwhile).
        QWidget *dialogHost = nullptr;
    };

    EntertainmentContentCard(const ContentItem &line, bool isSystem,
                             std::optional<qint64> selectedCategoryId, Actions actions,
                             QWidget *parent = nullptr);

    // The card's title: the search word, else the category's title, else "互动台词".
    static QString titleOf(const ContentItem &line);
    // The time shown: the last change, else the creation, else "--".
    static QString timeOf(const ContentItem &line);

    const ContentItem &line() const { return line_; }
    QToolButton *menuButton() const { return more_; }
    // The menu's entries for this card, in order (for tests and the menu itself).
    QList<EntertainmentContentMenuAction> menuActions() const;
    void choose(EntertainmentContentMenuAction action);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void openMenu();

    ContentItem line_;
    bool isSystem_;
    std::optional<qint64> selectedCategoryId_;
    Actions actions_;
    QToolButton *more_;
};
