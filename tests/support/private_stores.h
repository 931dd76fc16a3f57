// Gives a test program a settings store and a password store of its own. Test mode
// alone sends every test program to one shared settings store, so programs run in
// parallel by ctest would read each other's values; a fresh directory per process
// keeps them apart, and the passwords stay in memory.
#pragma once

#include <QHash>
#include <QObject>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include "frontend/credential_store.h"
#include "frontend/memory_credential_store.h"

inline void Use_private_settings()
{
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir directory;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, directory.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, directory.path());
}

inline void Use_private_stores(QHash<QString, QString>* passwords)
{
    Use_private_settings();
    CredentialStore::factory = [passwords]() { return new InMemoryCredentialStore(passwords); };
}

inline void Release_private_stores()
{
    CredentialStore::factory = nullptr;
}

// The base of a test class whose widgets read and write the settings and the
// passwords: the program's own stores for the whole run, with the settings empty at
// its start and the passwords the widgets store in `stored_passwords`.
class Private_stores_test : public QObject {
protected:
    Private_stores_test()
    {
        Use_private_stores(&stored_passwords);
        QSettings("QB1127", "QB1127").clear();
    }
    ~Private_stores_test() override { Release_private_stores(); }

    QHash<QString, QString> stored_passwords;
};
