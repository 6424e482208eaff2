/*
 * Creates a network manager that dies with its owner or the application object, whichever goes
 * first.
 */
#include "core/api/application_network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

QNetworkAccessManager *newApplicationNetwork(QObject *owner,
                                             QNetworkRequest::RedirectPolicy redirects) {
    auto *network = new QNetworkAccessManager(owner);
    network->setRedirectPolicy(redirects);
    // With the manager as context, the connection vanishes if the owner deletes it first, so no
    // double delete follows.
    if (QCoreApplication *application = QCoreApplication::instance())
        QObject::connect(application, &QObject::destroyed, network, [network] { delete network; });
    return network;
}
