#pragma once

#include "core/async/future.h"
#include "core/constants/from_view_type.h"
#include "features/setting_page/page_live_setting_line_vm.h"

#include <QPointer>
#include <QWidget>

class ColorChipRow;
class QLabel;
class SettingSlider;

// The guide-line settings panel: the line's distance from the top of the board, its opacity
// and its colour. A stored position beyond the slider's reach on a small window is shown at the
// slider's end and stays stored until the user drags.
class PageLiveSettingLine : public QWidget {
    Q_OBJECT
public:
    explicit PageLiveSettingLine(FromViewType origin, QWidget *parent = nullptr);

    // The boards' dialog: as the text panel's, but at most 70 % of the window's height.
    static Future<int> showDialog(QWidget *context, FromViewType origin);

    PageLiveSettingLineVm &viewModel() { return *vm_; }
    QSize sizeHint() const override;

    static constexpr int dialogMaxWidth = 720;
    static constexpr double dialogMaxHeightShare = 0.7;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void render();
    void fitPositionRange();

    PageLiveSettingLineVm *vm_;
    class SettingSections *sections_ = nullptr;
    SettingSlider *position_ = nullptr;
    QLabel *positionValue_ = nullptr;
    SettingSlider *opacity_ = nullptr;
    QLabel *opacityValue_ = nullptr;
    ColorChipRow *colors_ = nullptr;
    QPointer<QWidget> watchedWindow_;
};
