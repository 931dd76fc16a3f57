/*
 * Keeps passwords in a caller-owned hash keyed by e-mail address; each call reads or changes the
 * table during the call itself and hands its result to the callback through Answer_later.
 */
#include "frontend/memory_credential_store.h"

InMemoryCredentialStore::InMemoryCredentialStore(QHash<QString, QString>* entries, QObject* parent)
    : CredentialStore(parent), entries(entries)
{
}

void InMemoryCredentialStore::Read_password(const QString& email, QObject* context, Read_done done)
{
    // Read at the time of the call, as a platform store answers from what it held
    // when asked.
    const QString password = entries->value(email);
    Answer_later(context, [done, password]() { done(password); });
}

void InMemoryCredentialStore::Write_password(const QString& email, const QString& password,
                                             QObject* context, Write_done done)
{
    // An empty address is refused, so nothing is stored and done gets false; a non-empty address
    // replaces any earlier password kept for it.
    const bool stored = !email.isEmpty();
    if (stored)
        entries->insert(email, password);
    // The callback is optional for writes: without one the table still changes and no answer is
    // queued.
    if (done)
        Answer_later(context, [done, stored]() { done(stored); });
}

void InMemoryCredentialStore::Remove_password(const QString& email, QObject* context,
                                              Write_done done)
{
    // QHash::remove returns how many entries went, 0 or 1 here, so an unknown address reports
    // false.
    const bool removed = entries->remove(email) > 0;
    if (done)
        Answer_later(context, [done, removed]() { done(removed); });
}
