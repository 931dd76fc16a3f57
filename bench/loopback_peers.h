// Pieces shared by the network benchmarks: the open-file limit raised to the hard
// one (thousands of sockets), a latency sample set, and a loopback
// server on an event loop of its own that stands for a server doing nothing but
// move bytes, as the floor a real server's figures are set against; and the
// loopback address a client binds to, so that many clients spread over addresses.
// Assumption: a thread's sockets live and die on that thread's event loop.
#pragma once

#include <QHostAddress>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <sys/resource.h>
#include <vector>

// The soft limit on open files raised to the hard one; a server started afterwards
// inherits it.
inline void Raise_open_file_limit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Client `i` of a set spread over `addresses` loopback addresses from 127.0.0.1
// (all of 127.0.0.0/8 reaches this host); bind a socket to it before connectToHost.
// The server allows a few hundred connections per address.
inline QHostAddress Loopback_peer(int i, int addresses)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(1 + i % addresses));
}

struct Latencies {
    std::vector<qint64> ns;
    double Median_ms() { return Percentile_ms(0.5); }
    double Percentile_ms(double p)
    {
        if (ns.empty())
            return 0;
        std::sort(ns.begin(), ns.end());
        return double(ns[std::min(ns.size() - 1, size_t(p * double(ns.size())))]) / 1e6;
    }
};

// Listens on a port of its own (`port`, valid once `ready` is released) and hands
// every accepted connection to Accept, on this thread.
class Loopback_thread : public QThread {
public:
    quint16 port = 0;
    QSemaphore ready;

protected:
    virtual void Accept(QTcpSocket* socket) = 0;

    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                Accept(socket);
        });
        ready.release();
        exec();
    }
};

// Echoes every byte back.
class Echo_thread : public Loopback_thread {
protected:
    void Accept(QTcpSocket* socket) override
    {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->write(socket->readAll()); });
    }
};

// Forwards every byte of a connection to the one accepted after it, pair by pair,
// with low delay on both.
class Relay_thread : public Loopback_thread {
protected:
    void Accept(QTcpSocket* socket) override
    {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (!sender_) {
            sender_ = socket;
            return;
        }
        // Bytes that came before the receiver waited in the sender's buffer.
        QTcpSocket* from = sender_;
        sender_ = nullptr;
        QObject::connect(from, &QTcpSocket::readyRead, socket, [from, socket] { socket->write(from->readAll()); });
        socket->write(from->readAll());
    }

private:
    QTcpSocket* sender_ = nullptr;
};
