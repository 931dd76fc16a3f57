// The remembered-password stores: the in-memory one that tests use, and the
// platform's one as far as a machine without a keyring can show it.
#include <QHash>
#include <QObject>
#include <QtTest>

#include "frontend/credential_store.h"
#include "frontend/memory_credential_store.h"
#include "frontend/platform_credential_store.h"

// Each slot builds its own table, context and store, so no entry or answer carries over from one
// slot to the next.
class TestCredentialStore : public QObject {
    Q_OBJECT

private slots:
    void memory_store_answers_later_with_what_was_written()
    {
        QHash<QString, QString> entries;
        // The store works on the table the test owns, so the test can look at the entries directly
        // once an answer has come back.
        InMemoryCredentialStore store(&entries);
        QObject context;

        bool written = false;
        store.Write_password("ann@example.org", "s3cret", &context, [&](bool ok) { written = ok; });
        // The answer is queued, so the flag is still false right after the call; QTRY_VERIFY then
        // runs the event loop until the flag turns true or its default timeout passes.
        QVERIFY(!written);  // never answers inside the call
        QTRY_VERIFY(written);
        QCOMPARE(entries.value("ann@example.org"), QString("s3cret"));

        QString read;
        bool answered = false;
        store.Read_password("ann@example.org", &context, [&](const QString& password) {
            read = password;
            answered = true;
        });
        // Reads are queued in the same way as writes, so nothing is answered before the call
        // returns.
        QVERIFY(!answered);
        QTRY_VERIFY(answered);
        QCOMPARE(read, QString("s3cret"));
    }

    void memory_store_reads_nothing_for_an_unknown_address()
    {
        QHash<QString, QString> entries;
        entries.insert("ann@example.org", "s3cret");
        InMemoryCredentialStore store(&entries);
        QObject context;
        // The starting text is not empty, so an empty result shows that the callback ran and
        // handed over an empty string.
        QString read = "untouched";
        store.Read_password("bob@example.org", &context, [&](const QString& password) { read = password; });
        QTRY_VERIFY(read.isEmpty());
    }

    void memory_store_removes_an_entry()
    {
        QHash<QString, QString> entries;
        entries.insert("ann@example.org", "s3cret");
        InMemoryCredentialStore store(&entries);
        QObject context;
        int answers = 0;
        bool removed = false;
        // The counter shows that each removal answers once, and the test waits for that answer
        // before it looks at the flag or the table.
        store.Remove_password("ann@example.org", &context, [&](bool ok) { removed = ok; ++answers; });
        QTRY_COMPARE(answers, 1);
        QVERIFY(removed);
        QVERIFY(!entries.contains("ann@example.org"));

        // The entry is already gone, so this removal answers false; waiting for the count to reach
        // 2 makes sure the false comes from the second answer.
        store.Remove_password("ann@example.org", &context, [&](bool ok) { removed = ok; ++answers; });
        QTRY_COMPARE(answers, 2);
        QVERIFY(!removed);
    }

    void stores_sharing_a_table_see_each_other()
    {
        QHash<QString, QString> entries;
        {
            InMemoryCredentialStore first(&entries);
            // This write passes no context or callback; the table outlives the first store, so the
            // second store reads what the first one wrote.
            first.Write_password("ann@example.org", "s3cret");
        }
        InMemoryCredentialStore second(&entries);
        QObject context;
        QString read;
        second.Read_password("ann@example.org", &context, [&](const QString& password) { read = password; });
        QTRY_COMPARE(read, QString("s3cret"));
    }

    void an_answer_for_a_vanished_context_is_dropped()
    {
        QHash<QString, QString> entries;
        entries.insert("ann@example.org", "s3cret");
        InMemoryCredentialStore store(&entries);
        bool answered = false;
        QObject* context = new QObject;
        store.Read_password("ann@example.org", context, [&](const QString&) { answered = true; });
        // The context is deleted before the event loop runs, so the queued answer for it must be
        // dropped and must not reach the callback.
        delete context;

        // A later answer for a live context proves the event loop ran past the first.
        QObject alive;
        bool later = false;
        store.Read_password("ann@example.org", &alive, [&](const QString&) { later = true; });
        QTRY_VERIFY(later);
        QVERIFY(!answered);
    }

    void the_factory_decides_which_store_is_made()
    {
        QHash<QString, QString> entries;
        // While the factory is set, Create returns whatever it builds; the lambda captures the
        // local table by reference, so only this slot may use the factory.
        CredentialStore::factory = [&entries]() { return new InMemoryCredentialStore(&entries); };
        CredentialStore* made = CredentialStore::Create();
        QVERIFY(qobject_cast<InMemoryCredentialStore*>(made));
        delete made;

        // With no factory, Create falls back to the platform store; clearing it also leaves the
        // static unset for any slot that runs later.
        CredentialStore::factory = nullptr;
        made = CredentialStore::Create();
        QVERIFY(qobject_cast<PlatformCredentialStore*>(made));
        delete made;
    }

    // On a machine without a keyring (as on the build machines) the platform store
    // answers, later, with no password; on any machine an address nobody stored
    // reads as empty.
    void platform_store_reads_no_password_for_an_unknown_address()
    {
        PlatformCredentialStore store;
        QObject context;
        bool answered = false;
        QString read = "untouched";
        // The address is under the reserved .invalid top-level domain, so no keyring can hold an
        // entry for it.
        store.Read_password("nobody.stored.this@quorbel.invalid", &context, [&](const QString& password) {
            read = password;
            answered = true;
        });
        QVERIFY(!answered);
        // A keyring query can take longer than the default QTRY timeout of 5 seconds, so the wait
        // is stretched to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
        QVERIFY(read.isEmpty());
    }

    void platform_store_answers_an_empty_address_without_asking()
    {
        PlatformCredentialStore store;
        QObject context;
        bool answered = false;
        store.Read_password(QString(), &context, [&](const QString& password) {
            // If this check fails, it only returns from the lambda; the flag then stays false, and
            // the QTRY_VERIFY below fails the test.
            QVERIFY(password.isEmpty());
            answered = true;
        });
        QTRY_VERIFY(answered);
    }
};

// QTEST_MAIN creates the application object and runs the slots; the moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestCredentialStore)
#include "tst_credential_store.moc"
