// The main() of the test programs that build board widgets, QUORBEL_TEST_MAIN in
// place of QTEST_MAIN: before the test object exists, the program names a server of
// its own in a "server_info.txt" of its own, on a port it holds without listening.
// Every widget tries to connect when it is built; that attempt is refused, as with
// no server at all, whatever runs on the machine's game server port.
//
// Assumption: a test that wants a server aims the widget at one it started (the
// fixtures' Aim and Connect); the attempt made at construction reaches nobody.
#pragma once

#include <QtTest>

#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "frontend/renderarea.h"

namespace test_main {

class Own_server_info {
public:
    Own_server_info()
    {
        // Bound but not listening, and not shared: a connection there is refused,
        // and no other program can take the port while this one holds it.
        if (!held_port.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress))
            qFatal("no loopback port to hold: %s", qPrintable(held_port.errorString()));
        const QString file_name = directory.filePath(QStringLiteral("server_info.txt"));
        QFile file(file_name);
        if (!directory.isValid() || !file.open(QIODevice::WriteOnly)
            || file.write("127.0.0.1 " + QByteArray::number(held_port.localPort()) + '\n') < 0)
            qFatal("no server_info.txt of the test's own");
        file.close();
        RenderArea::server_info_file_name = file_name;
    }

private:
    QTemporaryDir directory;
    QTcpSocket held_port;
};

}  // namespace test_main

#define QUORBEL_TEST_MAIN(TestObject) \
    QTEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP() test_main::Own_server_info own_server_info;)

// The same for a program that a test of its own starts again as a child process.
// `Child_entry()` runs first, once the application and the server file exist: in the
// child it does the child's work and returns the exit code (0 or more); elsewhere it
// returns -1, and the tests run. The child is thus no test function, which a run of
// all the tests would call.
#define QUORBEL_TEST_MAIN_WITH_CHILD(TestObject, Child_entry)                        \
    QTEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP()                                \
                       test_main::Own_server_info own_server_info;                   \
                       if (const int child_exit_code = Child_entry(); child_exit_code >= 0) \
                           return child_exit_code;)
