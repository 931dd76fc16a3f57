// InMemoryCredentialStore: a credential store that keeps its entries in a table
// the caller provides, for tests and for machines meant to remember nothing on
// disk. It answers through the event loop like the platform store, so code that
// works with it does not rely on an answer arriving at once.
#pragma once

#include <QHash>

#include "frontend/credential_store.h"

class InMemoryCredentialStore : public CredentialStore {
    Q_OBJECT

public:
    // entries maps e-mail address to password and must outlive the store; several
    // stores may share one table, as successive runs share the platform's store.
    explicit InMemoryCredentialStore(QHash<QString, QString>* entries, QObject* parent = nullptr);

    void Read_password(const QString& email, QObject* context, Read_done done) override;
    void Write_password(const QString& email, const QString& password, QObject* context = nullptr,
                        Write_done done = {}) override;
    void Remove_password(const QString& email, QObject* context = nullptr,
                         Write_done done = {}) override;

private:
    QHash<QString, QString>* entries;
};
