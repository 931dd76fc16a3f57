// The throttle of failed logins on a clock the test sets: the free failures, the
// interval between throttled attempts per account and per address, the turns given
// back by attempts whose connection closed, the owner of an attacked account going
// ahead of the guesses, and what is forgotten or cleared.
#include <QtTest>

#include "server/login_throttle.h"

namespace {

const QHostAddress address_a(QStringLiteral("10.0.0.1"));
const QHostAddress address_b(QStringLiteral("10.0.0.2"));

void Fail(Login_throttle& throttle, const QString& email, const QHostAddress& address, int times,
          qint64 now_ms)
{
    for (int i = 0; i < times; ++i)
        throttle.Failed(email, address, now_ms);
}

QString Email(int n) { return QStringLiteral("player%1@example.org").arg(n); }

// Lets the clock run from `now_ms` in steps of the turns the throttle names until
// `ticket` goes; returns when it went, -1 if it did not within `limit_ms`. Every
// attempt that went meanwhile is added to `gone`.
qint64 Time_of_turn(Login_throttle& throttle, int ticket, qint64 now_ms, qint64 limit_ms,
                    QList<int>* gone = nullptr)
{
    for (int step = 0; step < 10000; ++step) {
        const QList<int> due = throttle.Take_due(now_ms);
        if (gone)
            *gone << due;
        if (due.contains(ticket))
            return now_ms;
        const qint64 next = throttle.Next_due_ms(now_ms);
        if (next < 0 || next > limit_ms)
            return -1;
        now_ms = qMax(next, now_ms + 1);
    }
    return -1;
}

}  // namespace

class LoginThrottleTest : public QObject {
    Q_OBJECT

private slots:
    void an_account_goes_free_until_its_failures_then_one_attempt_per_interval()
    {
        Login_throttle throttle;
        const QString email = Email(1);
        Fail(throttle, email, address_a, Login_throttle::free_failures_per_account - 1, 1000);
        throttle.Wait(1, email, address_a, 0);
        throttle.Wait(2, email, address_a, 0);
        QCOMPARE(throttle.Take_due(1000), QList<int>({1, 2}));

        throttle.Failed(email, address_a, 1000);
        // One attempt per interval, whatever connection or address it comes on, and
        // the e-mail address is compared without regard to case.
        throttle.Wait(3, email, address_a, 0);
        throttle.Wait(4, email, address_b, 0);
        throttle.Wait(5, email.toUpper(), address_b, 0);
        QCOMPARE(throttle.Take_due(1000).size(), 1);
        QCOMPARE(throttle.Next_due_ms(1000), 1000 + Login_throttle::account_interval_ms);
        QCOMPARE(throttle.Take_due(1000 + Login_throttle::account_interval_ms - 1), QList<int>());
        QCOMPARE(throttle.Take_due(1000 + Login_throttle::account_interval_ms).size(), 1);
        QCOMPARE(throttle.Take_due(1000 + 2 * Login_throttle::account_interval_ms).size(), 1);
        QCOMPARE(throttle.Waiting(), 0);
        QCOMPARE(throttle.Next_due_ms(1000), -1);
        // Another account from another address is not slowed.
        throttle.Wait(6, email, address_a, 0);
        throttle.Wait(7, Email(2), address_b, 0);
        QCOMPARE(throttle.Take_due(1000 + 2 * Login_throttle::account_interval_ms), QList<int>({7}));
    }

    void an_address_is_slowed_for_every_account_past_its_failures()
    {
        Login_throttle throttle;
        for (int n = 0; n < Login_throttle::free_failures_per_address; ++n)
            throttle.Failed(Email(n), address_a, 5000);
        throttle.Wait(1, Email(100), address_a, 0);
        throttle.Wait(2, Email(101), address_a, 0);
        // The same address written as IPv4 inside IPv6 is the same address.
        throttle.Wait(3, Email(102), QHostAddress(QStringLiteral("::ffff:10.0.0.1")), 0);
        throttle.Wait(4, Email(103), address_b, 0);
        QCOMPARE(throttle.Take_due(5000), QList<int>({1, 4}));
        QCOMPARE(throttle.Next_due_ms(5000), 5000 + Login_throttle::address_interval_ms);
        QCOMPARE(throttle.Take_due(5000 + Login_throttle::address_interval_ms), QList<int>({2}));
        QCOMPARE(throttle.Take_due(5000 + 2 * Login_throttle::address_interval_ms), QList<int>({3}));
    }

    void no_attempt_is_refused_and_guesses_go_one_per_interval()
    {
        // However many connections guess, the account takes one guess per interval,
        // and every guess has its turn in the end: none is refused for waiting long.
        Login_throttle throttle;
        const QString email = Email(1);
        Fail(throttle, email, address_a, Login_throttle::free_failures_per_account, 0);
        const int guesses = 40;
        for (int ticket = 1; ticket <= guesses; ++ticket)
            throttle.Wait(ticket, email, address_a, 0);
        QList<int> gone;
        const qint64 last = Time_of_turn(throttle, guesses, 0, 3600 * 1000, &gone);
        QCOMPARE(gone.size(), guesses);
        QCOMPARE(last, (guesses - 1) * Login_throttle::account_interval_ms);
    }

    void a_waiting_attempt_whose_connection_closed_takes_no_turn()
    {
        // Past the free failures of an address, attempts that hang up at once leave
        // the next turn where it was: the next attempt goes within one interval.
        Login_throttle throttle;
        Fail(throttle, Email(0), address_a, Login_throttle::free_failures_per_address + 1, 0);
        throttle.Wait(1, Email(1), address_a, 0);
        QCOMPARE(throttle.Take_due(0), QList<int>({1}));
        for (int ticket = 100; ticket < 1100; ++ticket) {
            const qint64 now = (ticket - 100) * 10;  // a hundred a second
            throttle.Wait(ticket, Email(ticket), address_a, 0);
            throttle.Take_due(now);
            throttle.Withdraw(ticket);
        }
        throttle.Wait(2, Email(2), address_a, 0);
        QVERIFY(Time_of_turn(throttle, 2, 10000, 10000 + Login_throttle::address_interval_ms) >= 0);
        QCOMPARE(throttle.Waiting(), 0);
    }

    void the_owner_goes_ahead_of_the_guesses_data()
    {
        QTest::addColumn<QString>("guessed");  // the account the guesses name ("owner" or others)
        QTest::addColumn<bool>("owner_at_attacked_address");
        QTest::addColumn<int>("guessers_failures");  // of each guessing connection itself
        QTest::addColumn<qint64>("bound_ms");
        // The failures that hold the owner back were made from the attacked address.
        QTest::newRow("owner's account, owner elsewhere") << "owner" << false << 0
                                                          << Login_throttle::account_interval_ms;
        QTest::newRow("other accounts, owner at the attacked address")
            << "others" << true << 0 << Login_throttle::address_interval_ms;
        QTest::newRow("owner's account, at the attacked address, failed connections")
            << "owner" << true << 3 << Login_throttle::account_interval_ms;
    }

    void the_owner_goes_ahead_of_the_guesses()
    {
        QFETCH(QString, guessed);
        QFETCH(bool, owner_at_attacked_address);
        QFETCH(int, guessers_failures);
        QFETCH(qint64, bound_ms);
        Login_throttle throttle;
        const QString owner = QStringLiteral("owner@example.org");
        const auto guess_email = [&](int n) { return guessed == QLatin1String("owner") ? owner : Email(n); };
        for (int n = 0; n < Login_throttle::free_failures_per_address + 1; ++n)
            throttle.Failed(guess_email(n), address_a, 0);
        // Many guesses wait, each on a connection of its own.
        for (int ticket = 100; ticket < 356; ++ticket)
            throttle.Wait(ticket, guess_email(ticket % 10), address_a, guessers_failures);
        throttle.Take_due(0);
        const QHostAddress owner_address = owner_at_attacked_address ? address_a : address_b;
        throttle.Wait(1, owner, owner_address, 0);
        const qint64 turn = Time_of_turn(throttle, 1, 100, 100 + bound_ms);
        QVERIFY2(turn >= 0, "the owner waited behind the guesses");
    }

    void failures_are_forgotten_after_a_quiet_while()
    {
        Login_throttle throttle;
        const QString email = Email(1);
        Fail(throttle, email, address_a, Login_throttle::free_failures_per_account, 0);
        const qint64 memory = Login_throttle::failure_memory_ms;
        throttle.Wait(1, email, address_a, 0);
        throttle.Wait(2, email, address_a, 0);
        QCOMPARE(throttle.Take_due(memory).size(), 1);

        const qint64 quiet = 2 * memory;
        throttle.Wait(3, email, address_a, 0);
        QCOMPARE(throttle.Take_due(quiet), QList<int>({2, 3}));
        // A failure after the quiet while counts from one again.
        throttle.Failed(email, address_a, quiet);
        throttle.Wait(4, email, address_a, 0);
        throttle.Wait(5, email, address_a, 0);
        QCOMPARE(throttle.Take_due(quiet), QList<int>({4, 5}));
    }

    void a_success_clears_the_account_but_not_the_address()
    {
        Login_throttle throttle;
        const QString email = Email(1);
        Fail(throttle, email, address_a, Login_throttle::free_failures_per_address, 0);
        throttle.Succeeded(email, address_a);
        throttle.Wait(1, email, address_b, 0);
        throttle.Wait(2, email, address_b, 0);
        throttle.Wait(3, Email(2), address_a, 0);
        throttle.Wait(4, Email(3), address_a, 0);
        QCOMPARE(throttle.Take_due(0), QList<int>({1, 2, 3}));
        QCOMPARE(throttle.Next_due_ms(0), Login_throttle::address_interval_ms);
    }
};

QTEST_APPLESS_MAIN(LoginThrottleTest)
#include "tst_login_throttle.moc"
