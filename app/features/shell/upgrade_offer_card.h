#pragma once

#include <QFrame>
#include <QString>

// What the offer of a newer version shows.
struct UpgradeOffer {
    QString current; // "6.8.1 (681)"
    QString latest;  // "6.9.0 (690)", or the build alone
    QString notes;   // release notes, may be empty
};

// The card of the offer dialog: the heading "发现新版本", both versions, the release notes in
// a box that scrolls, and "稍后再说" / "立即更新".
class UpgradeOfferCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int maxWidth = 560;
    static constexpr int notesMaxHeight = 220;

    explicit UpgradeOfferCard(const UpgradeOffer &offer, QWidget *parent = nullptr);

Q_SIGNALS:
    void answered(bool update);
};

// A small round-arrow picture in the accent colour: the update icon of the dialog.
class UpgradeIcon : public QWidget {
    Q_OBJECT
public:
    explicit UpgradeIcon(int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
