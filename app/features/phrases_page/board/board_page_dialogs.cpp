// The board's dialogs: background opacity, text and guide-line settings, script switching.
#include "features/phrases_page/board/board_opacity_card.h"
#include "features/phrases_page/board/board_page.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {

struct CardFrame {
    int maxWidth = 720;
    qreal maxHeightFraction = 0.92;
};

// A modal layer over the whole window holding one card; a click outside it or Escape closes it.
class BoardOverlay : public QWidget {
public:
    BoardOverlay(QWidget *window, QWidget *card, CardFrame frame)
        : QWidget(window)
        , card_(card)
        , frame_(frame) {
        setObjectName(QStringLiteral("boardOverlay"));
        setAttribute(Qt::WA_DeleteOnClose);
        setFocusPolicy(Qt::StrongFocus);
        card_->setParent(this);
        setGeometry(window->rect());
        window->installEventFilter(this);
        placeCard();
        show();
        raise();
        setFocus(Qt::OtherFocusReason);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter(this).fillRect(rect(), QColor(0, 0, 0, 138));
    }
    void mousePressEvent(QMouseEvent *event) override {
        pressedOutside_ = !card_->geometry().contains(event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (pressedOutside_ && !card_->geometry().contains(event->position().toPoint()))
            close();
        pressedOutside_ = false;
    }
    void keyPressEvent(QKeyEvent *event) override {
        if (event->key() == Qt::Key_Escape)
            close();
        event->accept();
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            placeCard();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void placeCard() {
        const int width = std::min(frame_.maxWidth, std::max(0, this->width() - 48));
        const int maxHeight = int(this->height() * frame_.maxHeightFraction);
        card_->setFixedWidth(width);
        const int height = std::min(
            maxHeight, std::max(card_->sizeHint().height(), card_->minimumSizeHint().height()));
        card_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width,
                           height);
    }

    QWidget *card_;
    CardFrame frame_;
    bool pressedOutside_ = false;
};

} // namespace

void BoardPage::openOpacityDialog() {
    auto *card = new BoardOpacityCard(vm_->bgOpacity());
    connect(card, &BoardOpacityCard::moved, vm_, &BoardPageVm::setBgOpacity);
    connect(card, &BoardOpacityCard::committed, vm_, [this](qreal opacity) {
        vm_->setBgOpacity(opacity);
        vm_->commitBgOpacity();
    });
    new BoardOverlay(window(), card, {BoardOpacityCard::kMaxWidth, 0.92});
}

void BoardPage::openTextSettingsDialog() {}

void BoardPage::openGuideLineSettingsDialog() {}

void BoardPage::openSwitchDialog() {}
