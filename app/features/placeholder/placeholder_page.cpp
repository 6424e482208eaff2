/*
 * Fills the page with one centred label that shows the given path as plain text, so markup
 * characters in it appear literally.
 */
#include "features/placeholder/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString &path, QWidget *parent)
    : QWidget(parent)
    , path_(path) {
    setObjectName(QStringLiteral("placeholderPage"));
    auto *label = new QLabel(path, this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
}
