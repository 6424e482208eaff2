/*
 * Ties one view model to its view, with "live" standing in for an empty category. init() comes
 * last because the view must already be listening to changed() by then.
 */
#include "features/official_speech_page/official_speech_page.h"

#include "features/official_speech_page/official_speech_view.h"
#include "features/official_speech_page/official_speech_vm.h"

#include <QVBoxLayout>

OfficialSpeechPage::OfficialSpeechPage(const QString &category, QWidget *parent)
    : QWidget(parent)
    , vm_(new OfficialSpeechVm(category.isEmpty() ? QStringLiteral("live") : category, this)) {
    setObjectName(QStringLiteral("officialSpeechPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OfficialSpeechView(vm_));
    vm_->init();
}
