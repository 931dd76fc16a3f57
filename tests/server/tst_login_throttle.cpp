// The throttle of failed logins on a clock the test sets: the free failures, the
// interval between throttled attempts per account and per address, the refusal past
// the longest wait, and what is forgotten or cleared.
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

}  // namespace

class LoginThrottleTest : public QObject {
    Q_OBJECT

private slots:
    void an_account_goes_free_until_its_failures_then_one_attempt_per_interval()
    {
        Login_throttle throttle;
        const QString email = Email(1);
        Fail(throttle, email, address_a, Login_throttle::free_failures_per_account - 1, 1000);
        QCOMPARE(throttle.Admit(email, address_a, 1000), 0);
        QCOMPARE(throttle.Admit(email, address_a, 1000), 0);

        throttle.Failed(email, address_a, 1000);
        // Each attempt reserves the next turn, whatever connection or address it comes on,
        // and the e-mail address is compared without regard to case.
        QCOMPARE(throttle.Admit(email, address_a, 1000), 0);
        QCOMPARE(throttle.Admit(email, address_b, 1000), Login_throttle::account_interval_ms);
        QCOMPARE(throttle.Admit(email.toUpper(), address_b, 1500),
                 2 * Login_throttle::account_interval_ms - 500);
        // Once the reserved turns have passed, the next attempt goes at once.
        QCOMPARE(throttle.Admit(email, address_a, 1000 + 3 * Login_throttle::account_interval_ms), 0);
        // Another account from another address is not slowed.
        QCOMPARE(throttle.Admit(Email(2), address_b, 1000), 0);
    }

    void an_address_is_slowed_for_every_account_past_its_failures()
    {
        Login_throttle throttle;
        for (int n = 0; n < Login_throttle::free_failures_per_address; ++n)
            throttle.Failed(Email(n), address_a, 5000);
        QCOMPARE(throttle.Admit(Email(100), address_a, 5000), 0);
        QCOMPARE(throttle.Admit(Email(101), address_a, 5000), Login_throttle::address_interval_ms);
        // The same address written as IPv4 inside IPv6 is the same address.
        QCOMPARE(throttle.Admit(Email(102), QHostAddress(QStringLiteral("::ffff:10.0.0.1")), 5000),
                 2 * Login_throttle::address_interval_ms);
        QCOMPARE(throttle.Admit(Email(103), address_b, 5000), 0);
    }

    void an_attempt_that_would_wait_too_long_is_refused_and_reserves_nothing()
    {
        Login_throttle throttle;
        const QString email = Email(1);
        Fail(throttle, email, address_a, Login_throttle::free_failures_per_account, 0);
        qint64 wait = 0;
        for (int i = 0; wait <= Login_throttle::max_wait_ms - Login_throttle::account_interval_ms; ++i) {
            QVERIFY(i < 100);
            QCOMPARE(throttle.Admit(email, address_a, 0), wait);
            wait += Login_throttle::account_interval_ms;
        }
        QCOMPARE(throttle.Admit(email, address_a, 0), wait);
        QCOMPARE(throttle.Admit(email, address_a, 0), -1);
        QCOMPARE(throttle.Admit(email, address_a, 0), -1);
        // A refusal took no turn: a moment later the wait is what it would have been.
        const qint64 later = Login_throttle::account_interval_ms;
        QCOMPARE(throttle.Admit(email, address_a, later), wait);
    }

    void failures_are_forgotten_after_a_quiet_while()
    {
        Login_throttle throttle;
        const QString email = Email(1);
        Fail(throttle, email, address_a, Login_throttle::free_failures_per_account, 0);
        QCOMPARE(throttle.Admit(email, address_a, Login_throttle::failure_memory_ms), 0);
        QCOMPARE(throttle.Admit(email, address_a, Login_throttle::failure_memory_ms),
                 Login_throttle::account_interval_ms);

        const qint64 quiet = 2 * Login_throttle::failure_memory_ms;
        QCOMPARE(throttle.Admit(email, address_a, quiet), 0);
        QCOMPARE(throttle.Admit(email, address_a, quiet), 0);
        // A failure after the quiet while counts from one again.
        throttle.Failed(email, address_a, quiet);
        QCOMPARE(throttle.Admit(email, address_a, quiet), 0);
        QCOMPARE(throttle.Admit(email, address_a, quiet), 0);
    }

    void a_success_clears_the_account_but_not_the_address()
    {
        Login_throttle throttle;
        const QString email = Email(1);
        Fail(throttle, email, address_a, Login_throttle::free_failures_per_address, 0);
        throttle.Succeeded(email);
        QCOMPARE(throttle.Admit(email, address_b, 0), 0);
        QCOMPARE(throttle.Admit(email, address_b, 0), 0);
        QCOMPARE(throttle.Admit(Email(2), address_a, 0), 0);
        QCOMPARE(throttle.Admit(Email(3), address_a, 0), Login_throttle::address_interval_ms);
    }
};

QTEST_APPLESS_MAIN(LoginThrottleTest)
#include "tst_login_throttle.moc"
