/*
 * Reads, writes and deletes passwords in the desktop keyring through qtkeychain jobs when built
 * with QUORBEL_HAVE_KEYCHAIN. Each call with a non-empty address makes one job keyed by that
 * address, connects its finished signal to the caller's callback and starts it, so the answer
 * comes when the job ends. An empty address, or a build without the library, makes no job and
 * answers through Answer_later with an empty password or false.
 */
#include "frontend/platform_credential_store.h"

#ifdef QUORBEL_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

const char* const PlatformCredentialStore::service_name = "QB1127";

PlatformCredentialStore::PlatformCredentialStore(QObject* parent) : CredentialStore(parent) {}

namespace {

#ifdef QUORBEL_HAVE_KEYCHAIN
// Jobs are children of the store, so one still running when the program ends is
// deleted with the store; a finished job deletes itself.
template <typename Job>
Job* Make_job(QObject* store, const QString& email)
{
    Job* job = new Job(QString::fromLatin1(PlatformCredentialStore::service_name), store);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);  // a password never goes into a plain file
    job->setKey(email);
    return job;
}

void Connect_write_result(QKeychain::Job* job, QObject* store, QObject* context,
                          CredentialStore::Write_done done)
{
    // Without a callback the job still runs; its outcome is simply not reported.
    if (!done)
        return;
    // Connecting to a receiver runs the callback in that receiver's thread and drops it if the
    // receiver is deleted first; with no context the store is the receiver.
    QObject* receiver = context ? context : store;
    QObject::connect(job, &QKeychain::Job::finished, receiver,
                     [done](QKeychain::Job* finished) { done(finished->error() == QKeychain::NoError); });
}
#endif

}  // namespace

void PlatformCredentialStore::Read_password(const QString& email, QObject* context, Read_done done)
{
#ifdef QUORBEL_HAVE_KEYCHAIN
    // An empty address makes no job and falls through to the empty answer at the end.
    if (!email.isEmpty()) {
        QKeychain::ReadPasswordJob* job = Make_job<QKeychain::ReadPasswordJob>(this, email);
        connect(job, &QKeychain::Job::finished, context ? context : this,
                [done](QKeychain::Job* finished) {
                    QString password;
                    // Any job error, a missing entry included, leaves the password empty, so
                    // callers cannot tell absence from failure.
                    if (finished->error() == QKeychain::NoError)
                        password = static_cast<QKeychain::ReadPasswordJob*>(finished)->textData();
                    done(password);
                });
        job->start();
        return;
    }
#else
    Q_UNUSED(email);
#endif
    Answer_later(context, [done]() { done(QString()); });
}

void PlatformCredentialStore::Write_password(const QString& email, const QString& password,
                                             QObject* context, Write_done done)
{
#ifdef QUORBEL_HAVE_KEYCHAIN
    if (!email.isEmpty()) {
        QKeychain::WritePasswordJob* job = Make_job<QKeychain::WritePasswordJob>(this, email);
        job->setTextData(password);
        Connect_write_result(job, this, context, done);
        job->start();
        return;
    }
#else
    Q_UNUSED(email);
    Q_UNUSED(password);
#endif
    // No job was made here, so the write reports false.
    if (done)
        Answer_later(context, [done]() { done(false); });
}

void PlatformCredentialStore::Remove_password(const QString& email, QObject* context,
                                              Write_done done)
{
#ifdef QUORBEL_HAVE_KEYCHAIN
    if (!email.isEmpty()) {
        QKeychain::DeletePasswordJob* job = Make_job<QKeychain::DeletePasswordJob>(this, email);
        Connect_write_result(job, this, context, done);
        job->start();
        return;
    }
#else
    Q_UNUSED(email);
#endif
    // As for a write: false whenever no job was made.
    if (done)
        Answer_later(context, [done]() { done(false); });
}
