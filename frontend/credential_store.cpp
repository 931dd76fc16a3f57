/*
 * Creates the store from the replaceable factory, else the platform store, and runs each answer
 * later through a queued call, dropping it if its context object died meanwhile.
 */
#include "frontend/credential_store.h"

#include <QPointer>

#include "frontend/platform_credential_store.h"

std::function<CredentialStore*()> CredentialStore::factory;

CredentialStore* CredentialStore::Create()
{
    if (factory)
        return factory();
    return new PlatformCredentialStore;
}

void CredentialStore::Answer_later(QObject* context, std::function<void()> answer)
{
    QPointer<QObject> guard(context);
    // A null guard can mean "no context given" or "context destroyed"; this flag tells the two
    // apart, so only the second drops the answer.
    const bool has_context = context != nullptr;
    QMetaObject::invokeMethod(
        this,
        [guard, has_context, answer]() {
            if (!has_context || guard)
                answer();
        },
        Qt::QueuedConnection);
}
