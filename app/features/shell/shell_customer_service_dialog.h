#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

// The 220 px picture box of the customer-service dialog: a progress ring while the picture
// loads, the picture with rounded corners, or a grey box with "二维码加载失败".
class ShellQrPicture : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, loaded, failed };
    static constexpr int boxSize = 220;

    explicit ShellQrPicture(QWidget *parent = nullptr);

    State state() const { return state_; }
    // Loaded bytes of the expected total (none: the total is not known and the ring spins).
    void setProgress(qint64 received, std::optional<qint64> total);
    void setImage(const QImage &image);
    void setFailed();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    State state_ = State::loading;
    std::optional<double> fraction_;
    QImage image_;
    int spin_ = 0;
};

// The card of the customer-service dialog: its title, the caption and the picture.
class ShellCustomerServiceCard : public QWidget {
    Q_OBJECT
public:
    // `kfUrl`: the picture's address from the server settings, or empty when none is known.
    explicit ShellCustomerServiceCard(const QString &kfUrl, QWidget *parent = nullptr);
    ShellQrPicture *picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ShellQrPicture *picture_;
};

// Opens the dialog over `context`'s window, reading the address from the current server
// settings; a tap outside closes it.
void showCustomerServiceQrDialog(QWidget *context);
// The settings' `kf_url`, empty when no settings or no key have arrived.
QString customerServiceAddress(const QWidget *context);
