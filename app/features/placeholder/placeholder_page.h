#pragma once

#include <QWidget>

// Stands in for a screen that is not built yet: it says its path.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString &path, QWidget *parent = nullptr);
    QString path() const { return path_; }

private:
    QString path_;
};
