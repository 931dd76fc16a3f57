// PlatformCredentialStore: the desktop's own password store (the keyring) through
// qtkeychain, under the service "QB1127" with the e-mail address as key. Where the
// program was built without qtkeychain, or the desktop has no store, every read
// answers with no password and every write reports failure: nothing is remembered,
// and nothing ever falls back to a plain file.
#pragma once

#include "frontend/credential_store.h"

class PlatformCredentialStore : public CredentialStore {
    Q_OBJECT

public:
    explicit PlatformCredentialStore(QObject* parent = nullptr);

    void Read_password(const QString& email, QObject* context, Read_done done) override;
    void Write_password(const QString& email, const QString& password, QObject* context = nullptr,
                        Write_done done = {}) override;
    void Remove_password(const QString& email, QObject* context = nullptr,
                         Write_done done = {}) override;

    static const char* const service_name;
};
