// Password hashing: PBKDF2-HMAC-SHA256 with a random 16-byte salt per account.
// Assumption: Hash_password is slow on purpose and runs in the thread pool, never
// on the event loop; it touches no shared state.
#pragma once

#include <QByteArray>
#include <QString>

struct Password_hash {
    QByteArray hash;
    QByteArray salt;
    int iterations = 0;
};

QByteArray New_salt();
QByteArray Hash_password(const QString& password, const QByteArray& salt, int iterations);
// Compares without an early exit, so the time taken does not tell how much matched.
bool Equal_in_constant_time(const QByteArray& a, const QByteArray& b);
