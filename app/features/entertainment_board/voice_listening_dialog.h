#pragma once

#include <QPointer>
#include <QWidget>

class ClockTimer;
class EntertainmentVoiceSearch;
class OverlayDialog;
class QLabel;
class QPushButton;

// The moving voice waveform of the listening dialog: three interleaved waves in 0xFFAD394C,
// 0xFF30DC9B and 0xFF0F52A9, animated on the program's clock while shown.
class VoiceWaveform : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 40;

    explicit VoiceWaveform(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {360, 80}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ClockTimer *timer_;
    qreal phase_ = 0;
};

// The card shown while a voice search listens: the recognised text in white 20-pixel plain
// text, updated live, the waveform and, 20 pixels below, a white close button.
class VoiceListeningCard : public QWidget {
    Q_OBJECT
public:
    explicit VoiceListeningCard(EntertainmentVoiceSearch *search, QWidget *parent = nullptr);

    QLabel *textLabel() const { return text_; }
    QPushButton *closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *text_;
    QPushButton *close_;
};

// Opens the listening dialog over the window whenever the voice search starts listening, and
// closes it when listening ends. The dialog is not closed by a click outside it; its close
// button and Escape end listening.
class VoiceListeningDialog : public QObject {
    Q_OBJECT
public:
    VoiceListeningDialog(EntertainmentVoiceSearch *search, QWidget *context);
    ~VoiceListeningDialog() override;

    OverlayDialog *dialog() const { return dialog_; }

private:
    void open();
    void close();

    QPointer<EntertainmentVoiceSearch> search_;
    QPointer<QWidget> context_;
    QPointer<OverlayDialog> dialog_;
};
