#pragma once

#include <QNetworkRequest>

class QNetworkAccessManager;
class QObject;

// A network manager for a client that lives as long as the program. Qt runs a manager's HTTP
// on a thread of its own; this manager is deleted with the application object, so that thread
// has ended before the exit handlers take the TLS library down beneath it.
QNetworkAccessManager *newApplicationNetwork(QObject *owner,
                                             QNetworkRequest::RedirectPolicy redirects);
