/*
 * Lays out the filter bar, the scrolling table and the pager, and wires them to the view model.
 * The widgets report user actions as signals, which go straight to the view model or open a dialog
 * first. Each change the view model signals redraws all three parts from its state, so the page
 * keeps no copy of the data. Dialog answers arrive later in callbacks that act only on a
 * successful result holding the wanted value.
 */
#include "features/phrases_page/phrases_page.h"

#include "core/router/app_router.h"
#include "core/router/route_paths.h"
#include "core/utils/toast_layer.h"
#include "core/utils/tool.h"
#include "features/phrases_page/edit_word/page_edit_word.h"
#include "features/phrases_page/phrases_table.h"
#include "features/phrases_page/phrases_view_parts.h"
#include "features/phrases_page/phrases_vm.h"
#include "features/phrases_page/pickers/pick_prompter_mode.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

PhrasesPage::PhrasesPage(QWidget *parent)
    : QWidget(parent)
    , vm_(new PhrasesVm(this))
    , filterBar_(new PhrasesFilterBar(this))
    , table_(new PhrasesTable)
    , pagination_(new PhrasesPagination) {
    setObjectName(QStringLiteral("phrasesPage"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    // The id selectors confine each background to one widget; a bare rule would cascade to the
    // children.
    setStyleSheet(QStringLiteral("#phrasesPage { background: #F5F7FA; }"
                                 "#phrasesCard { background: white; border-radius: 12px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(filterBar_);
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("phrasesCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    auto *scroll = new QScrollArea(card);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #phrasesTable { background: white; }"));
    // The table was created without a parent; this call gives it to the scroll area, which owns it
    // from here on.
    scroll->setWidget(table_);
    cardLayout->addWidget(scroll, 1);
    cardLayout->addWidget(pagination_);
    layout->addWidget(card, 1);

    connect(vm_, &PhrasesVm::changed, this, &PhrasesPage::render);
    connect(filterBar_, &PhrasesFilterBar::folderChosen, vm_, &PhrasesVm::setFolder);
    connect(filterBar_, &PhrasesFilterBar::refreshRequested, this, [this] { vm_->refresh(); });
    connect(filterBar_, &PhrasesFilterBar::newRequested, this, &PhrasesPage::createScript);
    connect(table_, &PhrasesTable::startRequested, this, &PhrasesPage::startScript);
    connect(table_, &PhrasesTable::actionRequested, this, &PhrasesPage::runAction);
    connect(table_, &PhrasesTable::moved, this,
            [this](int from, int to) { vm_->reorder(from, to); });
    // The pager counts from 0 and the view model from 1: choosing index 2 loads page 3, and render
    // turns page 3 back into index 2.
    connect(pagination_, &PhrasesPagination::pageChosen, this,
            [this](int index) { vm_->loadPage(index + 1); });
    // Draws the initial state first. init comes last, when the connections stand, so that changes
    // it signals reach render.
    render();
    vm_->init();
}

void PhrasesPage::render() {
    filterBar_->setState(vm_->folders(), vm_->selectedFolder(), vm_->loading());
    table_->setRows(vm_->scripts());
    // The pager is given at least one page, even when the view model reports 0.
    pagination_->setState(vm_->total(), qMax(vm_->lastPage(), 1), vm_->page() - 1, vm_->loading());
}

void PhrasesPage::createScript() {
    PageEditWord::show(this).then(this, [this](const Result<std::optional<bool>> &saved) {
        // An empty optional does not equal true, so only an explicit true reloads the list.
        if (saved.ok() && saved.value() == true)
            vm_->refresh();
    });
}

void PhrasesPage::startScript(const WordItem &row) {
    if (!row.id)
        return;
    // The id is copied because the answer comes later, when the row behind the reference may be
    // gone.
    const qint64 id = *row.id;
    pickPrompterMode(this).then(this, [id](const Result<std::optional<PrompterType>> &mode) {
        if (mode.ok() && mode.value())
            appRouter().push(RoutePaths::boardWithIdAndMode(id, *mode.value()));
    });
}

void PhrasesPage::runAction(const WordItem &row, PhrasesMoreAction action) {
    if (!row.id)
        return;
    const qint64 id = *row.id;
    switch (action) {
    case PhrasesMoreAction::top: {
        // Taken before the request, so that the message fits what was asked: a row with isTop 1
        // sends 0 and reports the unpinning.
        const bool pinned = row.isTop == 1;
        vm_->setWordTop(id, pinned ? 0 : 1).then(this, [pinned](const Result<bool> &done) {
            if (done.ok() && done.value())
                ToastLayer::instance().showText(pinned ? QStringLiteral("已取消置顶")
                                                       : QStringLiteral("已置顶"));
            else
                ToastLayer::instance().showText(QStringLiteral("操作失败，请重试"));
        });
        break;
    }
    case PhrasesMoreAction::edit: {
        EditWordArgs args;
        args.id = id;
        PageEditWord::show(this, args).then(this, [this](const Result<std::optional<bool>> &saved) {
            // The page number is read when the dialog answers, not when it opens, so the page then
            // on display is the one reloaded.
            if (saved.ok() && saved.value() == true)
                vm_->loadPage(vm_->page());
        });
        break;
    }
    case PhrasesMoreAction::deleteWord:
        Tool::customDialog(this).then(this, [this, id](const Result<bool> &confirmed) {
            if (confirmed.ok() && confirmed.value())
                vm_->deleteWord(id);
        });
        break;
    }
}
