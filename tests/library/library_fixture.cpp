#include "library_fixture.h"

#include "core/utils/toast_layer.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QTcpServer>

LibraryFixture::LibraryFixture()
    : standin_(std::make_unique<StandinFixture>()) {
    if (standin_->started())
        standin_->signInDemo();
}

int LibraryFixture::requestCount(const QString &path) const {
    return int(standin_->requestsTo(path).size());
}

QJsonObject LibraryFixture::lastBody(const QString &path) const {
    const auto sent = standin_->requestsTo(path);
    // The newest request counts, so after a second save this is the second body. With no request,
    // or a body that is not a JSON object, the result is an empty object.
    return sent.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(sent.last().body).object();
}

QUrlQuery LibraryFixture::lastQuery(const QString &path) const {
    const auto sent = standin_->requestsTo(path);
    return sent.isEmpty() ? QUrlQuery() : QUrlQuery(sent.last().query);
}

bool LibraryFixture::waitForRequests(const QString &path, int count) const {
    return QTest::qWaitFor([&] { return requestCount(path) >= count; }, 10000);
}

QList<qint64> LibraryFixture::serverScriptOrder(qint64 folderId) const {
    QList<qint64> ids;
    for (const QJsonObject &row : standin_->api().db().select(
             QStringLiteral("SELECT id FROM dialogues WHERE user_id = 1 AND folder_id = ? AND "
                            "delete_time IS NULL ORDER BY is_top DESC, weigh DESC, id DESC"),
             {folderId}))
        ids.append(row.value(QStringLiteral("id")).toInteger());
    return ids;
}

QList<qint64> LibraryFixture::serverFolderOrder() const {
    QList<qint64> ids;
    for (const QJsonObject &row : standin_->api().db().select(
             QStringLiteral("SELECT id FROM folders WHERE user_id = 1 AND delete_time IS NULL "
                            "ORDER BY weigh DESC, id")))
        ids.append(row.value(QStringLiteral("id")).toInteger());
    return ids;
}

void LibraryFixture::cutOffService() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // listen() without a port lets the system pick a free one. The number is read before close(),
    // because a closed server reports port 0.
    const quint16 deadPort = probe.serverPort();
    probe.close();
    qputenv("NORVA_API_HOST", QByteArray("127.0.0.1:") + QByteArray::number(deadPort));
    StandinFixture::applySettings();
}

void LibraryFixture::restoreService() {
    qputenv("NORVA_API_HOST", QByteArray("127.0.0.1:") + QByteArray::number(api().port()));
    StandinFixture::applySettings();
}

StandinFault LibraryFixture::envelope(const QJsonValue &data) {
    QJsonObject body{{QStringLiteral("code"), 1},
                     {QStringLiteral("msg"), QStringLiteral("ok")},
                     {QStringLiteral("time"), 1}};
    body.insert(QStringLiteral("data"), data);
    return {200, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json", {}};
}

StandinFault LibraryFixture::serverDown() {
    return {500, "down", "text/plain", {}};
}

ToastHostWindow::ToastHostWindow() {
    resize(1200, 800);
    ToastLayer::instance().setHost(this);
    show();
}

ToastHostWindow::~ToastHostWindow() {
    // The toast layer is one shared instance that outlives this window, so it must not keep a
    // pointer to it.
    ToastLayer::instance().setHost(nullptr);
}
