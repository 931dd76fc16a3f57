// A genuine login's answer time at quorbel-server during a login flood, at the
// real hashing cost (100,000 PBKDF2 iterations): with no flood; right after a
// burst of 300 logins from connections that hang up at once; and while 300 open
// connections from 30 addresses send a login with an unknown e-mail each time
// their last one is answered.
// Assumption: the flood and the genuine client share this process's event loop;
// flood connections bind to their own loopback addresses (127.0.0.0/8 all reaches
// this host), the genuine one comes from 127.0.0.1.
#include <QtTest>

#include <algorithm>
#include <memory>
#include <sys/resource.h>
#include <vector>

#include "bench/loopback_peers.h"
#include "protocol/frame.h"
#include "protocol/message.h"
#include "tests/server/protocol_client.h"
#include "tests/server/server_process.h"

namespace {

constexpr int flood_connections = 300;
constexpr int flood_addresses = 30;
constexpr int genuine_logins = 5;
const QString email = QStringLiteral("genuine@example.org");
const QString password = QStringLiteral("genuine-password");

struct Figures {
    std::vector<qint64> ms;
    QString Text()
    {
        std::sort(ms.begin(), ms.end());
        return QStringLiteral("median %1 ms, max %2 ms").arg(ms[ms.size() / 2]).arg(ms.back());
    }
};

// One login of the genuine account on a new connection; its answer time in ms, -1 on failure.
qint64 Genuine_login(quint16 port)
{
    Protocol_client client;
    if (!client.Connect(port))
        return -1;
    QElapsedTimer time;
    time.start();
    const QStringList answer = client.Login(email, password);
    return answer.value(0) == QLatin1String("1") ? time.elapsed() : -1;
}

QHostAddress Flood_address(int i) { return QHostAddress(QStringLiteral("127.0.0.%1").arg(10 + i % flood_addresses)); }

// A connection that sends a login with a new unknown e-mail each time the last is answered.
class Flooder {
public:
    Flooder(int index, quint16 port) : index_(index)
    {
        socket_.bind(Flood_address(index));
        QObject::connect(&socket_, &QTcpSocket::connected, &socket_, [this] { Send(); });
        QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] {
            QString message;
            while (protocol::Read_frame(&socket_, &pending_, &message) == protocol::Frame_result::Complete)
                if (message.startsWith(QLatin1String("login_response::"))) {
                    ++answers;
                    Send();
                }
        });
        socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
    }
    int answers = 0;

private:
    void Send()
    {
        socket_.write(protocol::Encode_frame(
            QStringLiteral("login::1,flood%1-%2@example.org,guess").arg(index_).arg(sent_++)));
    }
    QTcpSocket socket_;
    qint64 pending_ = 0;
    int index_;
    int sent_ = 0;
};

}  // namespace

class Bench_login_flood : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Raise_open_file_limit(); }

    void genuine_login_during_a_flood()
    {
        Server_process server;
        QVERIFY(server.Start({QStringLiteral("--hash-iterations"), QStringLiteral("100000")}));
        {
            Protocol_client owner;
            QVERIFY(owner.Connect(server.Port()));
            QCOMPARE(owner.Register(QStringLiteral("genuine"), email, password).value(0), QStringLiteral("1"));
        }

        Figures quiet;
        for (int i = 0; i < genuine_logins; ++i)
            quiet.ms.push_back(Genuine_login(server.Port()));
        qInfo("no flood: genuine login %s", qPrintable(quiet.Text()));

        Figures after_burst;
        for (int round = 0; round < genuine_logins; ++round) {
            for (int i = 0; i < flood_connections; ++i) {
                QTcpSocket socket;
                socket.bind(Flood_address(i));
                socket.connectToHost(QStringLiteral("127.0.0.1"), server.Port());
                if (!socket.waitForConnected(5000))
                    QFAIL("a flood connection failed");
                socket.write(protocol::Encode_frame(QStringLiteral("login::1,gone%1@example.org,guess").arg(i)));
                socket.flush();
                socket.abort();
            }
            after_burst.ms.push_back(Genuine_login(server.Port()));
        }
        qInfo("after %d logins from connections that hung up: genuine login %s", flood_connections,
              qPrintable(after_burst.Text()));

        std::vector<std::unique_ptr<Flooder>> flooders;
        for (int i = 0; i < flood_connections; ++i)
            flooders.push_back(std::make_unique<Flooder>(i, server.Port()));
        auto total_answers = [&flooders] {
            int sum = 0;
            for (const auto& flooder : flooders)
                sum += flooder->answers;
            return sum;
        };
        // The flood's steady state: every connection answered, every address past its free failures.
        QTRY_VERIFY_WITH_TIMEOUT(total_answers() >= 2 * flood_connections, 120000);
        Figures during_flood;
        QElapsedTimer flood_time;
        flood_time.start();
        const int answers_before = total_answers();
        for (int i = 0; i < genuine_logins; ++i)
            during_flood.ms.push_back(Genuine_login(server.Port()));
        const double flood_rate = (total_answers() - answers_before) / (flood_time.elapsed() / 1000.0);
        for (const qint64 ms : during_flood.ms)
            QVERIFY(ms >= 0);
        qInfo("during a flood of %d open connections from %d addresses (%.0f flood answers/s): genuine login %s",
              flood_connections, flood_addresses, flood_rate, qPrintable(during_flood.Text()));
        flooders.clear();
        const QByteArray log = server.Log();
        qInfo("hashed logins refused during the run: %lld", qint64(log.count("login refused (")));
        QCOMPARE(server.Stop(), 0);
    }
};

QTEST_GUILESS_MAIN(Bench_login_flood)
#include "bench_login_flood.moc"
