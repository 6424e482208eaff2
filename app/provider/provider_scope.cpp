/*
 * Finds the state scope that belongs to a widget by climbing its parents, with one
 * application-wide scope as the fallback.
 */
#include "provider/provider_scope.h"

#include <QPointer>

namespace {
const char *const kScopeName = "norvaProviderScope";

// The QPointer becomes null when the scope is destroyed, so of() makes a new one instead of
// returning a dead reference.
QPointer<ProviderScope> &applicationScope() {
    static QPointer<ProviderScope> scope;
    return scope;
}
} // namespace

ProviderScope::ProviderScope(QWidget *owner)
    : QObject(owner) {
    setObjectName(QString::fromLatin1(kScopeName));
}

void ProviderScope::setApplicationScope(ProviderScope *scope) {
    applicationScope() = scope;
}

ProviderScope &ProviderScope::of(const QWidget *widget) {
    for (const QObject *node = widget; node; node = node->parent()) {
        // A scope is a direct child of its owner; a deeper search could pick up one from a sibling
        // branch.
        if (auto *scope = node->findChild<ProviderScope *>(QString::fromLatin1(kScopeName),
                                                           Qt::FindDirectChildrenOnly))
            return *scope;
    }
    if (!applicationScope()) {
        static QWidget *detachedOwner = new QWidget;
        applicationScope() = new ProviderScope(detachedOwner);
    }
    return *applicationScope();
}
