/*
 * Runs one update check at a time, from the version request to the user's answer and the installer
 * download. A VersionUpgradeCheck lives on the heap without a parent and moves through
 * asynchronous steps, testing again whether the context widget is still there, since the user may
 * leave in between. Every outcome goes through finish, which frees the way for the next check,
 * completes the caller's future and schedules the deletion.
 */
#include "features/shell/version_upgrade.h"

#include "core/api/api.h"
#include "core/utils/log_utils.h"
#include "core/utils/overlay_dialog.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "features/shell/installer_launch.h"
#include "features/shell/upgrade_offer_card.h"

#include <QPointer>
#include <QWidget>

namespace {
// Set in start and cleared only in finish; a new path that skips finish would block all later
// checks.
bool checkRunning = false;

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
        checkRunning = true;
        Api::apiVersion().then(this, [this](const Result<ModelVersion> &version) {
            if (!version.ok())
                return failed(version.error());
            onVersion(version.value());
        });
        return result_;
    }

private:
    void onVersion(const ModelVersion &version) {
        const qint64 local = localBuild();
        // A missing version number becomes 0, which a local build of 0 or more already satisfies,
        // so nothing is offered.
        const AndroidRow row = version.windowsRow.value_or(AndroidRow{});
        const qint64 remote = row.versionNumber.value_or(0);
        if (!context_)
            return finish(false);
        // Equal builds are up to date: 690 against 690 offers nothing, 681 against 690 does.
        if (local >= remote) {
            if (askedByUser_)
                toastIfShown(context_, QStringLiteral("已是最新版本"));
            return finish(false);
        }
        if (!stillShown(context_))
            return finish(false);
        auto *dialog = new OverlayDialog(context_);
        auto *card = new UpgradeOfferCard(offerFor(row, remote));
        connect(card, &UpgradeOfferCard::answered, dialog,
                [dialog](bool update) { dialog->done(update ? 1 : 0); });
        dialog->setCard(card);
        // The row is captured by value because onVersion has returned by the time the user
        // answers. Declining still yields true, as the result tells whether an offer was made.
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
        // Cleared before completing, so a listener may start a new check at once.
        checkRunning = false;
        result_.complete(offered);
        // Deferred, because this can run inside a callback of the object itself.
        deleteLater();
    }

    QPointer<QWidget> context_;
    bool askedByUser_;
    Future<bool> result_;
};
} // namespace

Future<bool> checkAndPromptVersionUpgrade(QWidget *context, bool askedByUser) {
    if (checkRunning) {
        // The silent check and the settings dialog's button can meet; one offer at a time.
        LogUtils::i(QStringLiteral("检查更新已在进行中"));
        return Future<bool>::ready(false);
    }
    auto *check = new VersionUpgradeCheck(context, askedByUser);
    return check->start();
}
