#include "features/shell/version_upgrade.h"

#include "core/api/api.h"
#include "core/utils/log_utils.h"
#include "core/utils/overlay_dialog.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "features/shell/installer_launch.h"
#include "features/shell/upgrade_offer_card.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace {
// The offer on screen: a second check that finds the same news leaves it to that one.
QPointer<OverlayDialog> openOffer;

bool stillShown(const QPointer<QWidget> &context) {
    return context && context->isVisible();
}

void toastIfShown(const QPointer<QWidget> &context, const QString &text) {
    if (stillShown(context))
        ToastLayer::instance().showText(text);
}

// An unreadable build counts as 0, so any positive remote build is newer.
qint64 localBuild() {
    bool ok = false;
    const qint64 build = SystemAbility::packageInfo().buildNumber.trimmed().toLongLong(&ok);
    return ok ? build : 0;
}

UpgradeOffer offerFor(const AndroidRow &row, qint64 remote) {
    const PackageInfo package = SystemAbility::packageInfo();
    UpgradeOffer offer;
    offer.current = package.version;
    if (!package.buildNumber.isEmpty())
        offer.current += QStringLiteral(" (") + package.buildNumber + QStringLiteral(")");
    const QString title = row.versionTitle.trimmed();
    offer.latest = title.isEmpty() ? QString::number(remote)
                                   : title + QStringLiteral(" (") + QString::number(remote) +
                                         QStringLiteral(")");
    offer.notes = row.content.trimmed();
    return offer;
}

// One check, from the version request to the user's answer and the download; deletes itself.
class VersionUpgradeCheck : public QObject {
public:
    VersionUpgradeCheck(QWidget *context, bool askedByUser)
        : context_(context)
        , askedByUser_(askedByUser) {}

    Future<bool> start() {
        Api::apiVersion().then(this, [this](const Result<ModelVersion> &version) {
            whenShown([this, version] {
                if (!version.ok())
                    return failed(version.error());
                onVersion(version.value());
            });
        });
        return result_;
    }

private:
    // A frame covered by a board is still there: its answer waits until it shows again, so
    // nothing pops up over the board. A frame that goes ends the check.
    void whenShown(std::function<void()> step) {
        if (!context_ || context_->isVisible())
            return step();
        pending_ = std::move(step);
        context_->installEventFilter(this);
        contextGone_ = connect(context_, &QObject::destroyed, this, [this] { finish(false); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == context_ && event->type() == QEvent::Show && pending_) {
            context_->removeEventFilter(this);
            disconnect(contextGone_);
            std::exchange(pending_, nullptr)();
        }
        return false;
    }

    void onVersion(const ModelVersion &version) {
        const qint64 local = localBuild();
        const AndroidRow row = version.windowsRow.value_or(AndroidRow{});
        const qint64 remote = row.versionNumber.value_or(0);
        if (!context_)
            return finish(false);
        if (local >= remote) {
            if (askedByUser_)
                toastIfShown(context_, QStringLiteral("已是最新版本"));
            return finish(false);
        }
        if (!stillShown(context_))
            return finish(false);
        if (openOffer)
            return finish(true);
        auto *dialog = new OverlayDialog(context_);
        openOffer = dialog;
        auto *card = new UpgradeOfferCard(offerFor(row, remote));
        connect(card, &UpgradeOfferCard::answered, dialog,
                [dialog](bool update) { dialog->done(update ? 1 : 0); });
        dialog->setCard(card);
        dialog->open().then(this, [this, row](const Result<int> &answer) {
            if (!answer.ok() || answer.value() != 1 || !stillShown(context_))
                return finish(true);
            InstallerLaunch::downloadAndLaunch(context_, row)
                .then(this, [this](const Result<Unit> &) { finish(true); });
        });
    }

    // The caller gets false, just as when nothing is newer; the cause goes to the log.
    void failed(const QString &error) {
        LogUtils::e(QStringLiteral("检查更新失败 ") + error);
        toastIfShown(context_, QStringLiteral("检查更新失败，请稍后重试"));
        finish(false);
    }

    void finish(bool offered) {
        if (result_.isFinished())
            return;
        result_.complete(offered);
        deleteLater();
    }

    QPointer<QWidget> context_;
    bool askedByUser_;
    std::function<void()> pending_;
    QMetaObject::Connection contextGone_;
    Future<bool> result_;
};
} // namespace

// Each caller runs one check at a time (the settings dialog's button is busy meanwhile, the
// frame checks once); checks of different callers may overlap.
Future<bool> checkAndPromptVersionUpgrade(QWidget *context, bool askedByUser) {
    auto *check = new VersionUpgradeCheck(context, askedByUser);
    return check->start();
}
