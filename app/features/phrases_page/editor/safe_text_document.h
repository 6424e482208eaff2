#pragma once

#include <QTextDocument>

// A text document that never reads a resource: images, style sheets and any other address
// named in HTML resolve to nothing, so neither a file (such as "file:///dev/zero") nor the
// network is ever read, whatever the pasted or dropped HTML holds.
class SafeTextDocument : public QTextDocument {
    Q_OBJECT
public:
    explicit SafeTextDocument(QObject *parent = nullptr);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
