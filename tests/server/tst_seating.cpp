// Seats taken, freed and left, and games watched, through the one place that edits
// both sides of each link: after every step every session's game and watched game
// and every game's seats and observers still name each other.
#include <QtTest>

#include <QTcpSocket>

#include "server/seating.h"
#include "server/session.h"

namespace {

const QStringList names{"Ann", "Bob", "Cyd", "Dan"};

// Four logged-in sessions (keys 1 to 4) and three games: 1 with three seats, 2 and
// 3 with two. Sessions are never connected; seating sends nothing.
struct Lobby {
    // Declared first among the members, so it is destroyed after seating, games and sessions; each
    // Session is built with it as the last constructor argument.
    QObject owner;
    Seating::Sessions sessions;
    Seating::Games games;
    // Declared after sessions and games, so both maps are built before Seating is handed
    // references to them.
    Seating seating{sessions, games};

    Lobby()
    {
        for (int key = 1; key <= 4; ++key) {
            auto* session = new Session(key, new QTcpSocket, QHostAddress(QHostAddress::LocalHost), nullptr, &owner);
            // Account ids run 101 to 104, so session 2 carries 102, which the seat test expects to
            // find copied into the seat.
            session->account_id = 100 + key;
            session->name = names[key - 1];
            // Every session starts at 1600; the seat test raises one rating before seating to show
            // the seat takes the session's current value.
            session->rating = 1600;
            sessions[key] = session;
        }
        for (const int id : {1, 2, 3}) {
            auto game = std::make_unique<Game>();
            game->id = id;
            // Game 1 gets three seats (indices 0 to 2), games 2 and 3 two each; seat numbers in
            // the steps must stay inside these ranges.
            game->players = id == 1 ? 3 : 2;
            game->seats.resize(game->players);
            games[id] = std::move(game);
        }
    }

    // Keys and ids come from step text through toInt and are looked up with at(), so a step must
    // not name a game already removed by "drop".
    Session& Player(const QString& key) { return *sessions.at(key.toInt()); }
    Game& Game_of(const QString& id) { return *games.at(id.toInt()); }

    // One step: "seat S G N", "unseat G N", "depart G N", "watch S G", "stop S",
    // "drop G" (S a session key, G a game id, N a seat).
    void Apply(const QString& step)
    {
        // Word 0 picks the operation; the others are read by position, so "seat 2 1 1" means
        // session 2 takes seat 1 of game 1.
        const QStringList w = step.split(QLatin1Char(' '));
        if (w[0] == "seat")
            seating.Seat(Game_of(w[2]), w[3].toInt(), Player(w[1]));
        else if (w[0] == "unseat")
            seating.Unseat(Game_of(w[1]), w[2].toInt());
        else if (w[0] == "depart")
            seating.Depart(Game_of(w[1]), w[2].toInt());
        else if (w[0] == "watch")
            seating.Watch(Game_of(w[2]), Player(w[1]));
        else if (w[0] == "stop")
            seating.Stop_watching(Player(w[1]));
        else if (w[0] == "drop")
            seating.Drop(w[1].toInt());
        else
            QFAIL(qPrintable("unknown step " + step));
    }

    // Empty when every link is named from both sides; else the first broken one.
    QString Broken_link() const
    {
        // Session side: a nonzero game_id must point at a game still present that holds this key
        // in exactly one seated seat, so a duplicate seat counts as broken too.
        for (const auto& [key, session] : sessions) {
            if (const int id = session->game_id()) {
                const auto game = games.find(id);
                if (game == games.end())
                    return QStringLiteral("session %1 sits in the dropped game %2").arg(key).arg(id);
                int seats = 0;
                for (const Game_seat& seat : game->second->seats)
                    seats += seat.seated && seat.session_key == key ? 1 : 0;
                if (seats != 1)
                    return QStringLiteral("session %1 holds %2 seats of game %3").arg(key).arg(seats).arg(id);
            }
            if (const int id = session->observed_game_id()) {
                const auto game = games.find(id);
                if (game == games.end() || !game->second->observers.contains(key))
                    return QStringLiteral("session %1 watches game %2, which does not list it").arg(key).arg(id);
                // Watching the game one sits in is refused, while watching another game while
                // seated is allowed.
                if (id == session->game_id())
                    return QStringLiteral("session %1 watches the game it sits in").arg(key);
            }
        }
        // Game side: every seat with a session key must be seated and point back at that session's
        // game.
        for (const auto& [id, game] : games) {
            for (const Game_seat& seat : game->seats) {
                // A key of 0 means the seat holds no session, which is also how a departed seat
                // must look: still seated, keeping its name, but with its key cleared, or the
                // check below fails.
                if (seat.session_key == 0)
                    continue;
                const auto session = sessions.find(seat.session_key);
                if (!seat.seated || session == sessions.end() || session->second->game_id() != id)
                    return QStringLiteral("game %1 has a seat of session %2, which sits elsewhere")
                        .arg(id).arg(seat.session_key);
                if (seat.departed)
                    return QStringLiteral("game %1: a departed seat still has session %2")
                        .arg(id).arg(seat.session_key);
            }
            // Each listed observer must name this game as the one it watches, so an observer left
            // behind after moving on is caught.
            for (const int key : game->observers) {
                const auto session = sessions.find(key);
                if (session == sessions.end() || session->second->observed_game_id() != id)
                    return QStringLiteral("game %1 lists observer %2, which watches elsewhere").arg(id).arg(key);
            }
        }
        return QString();
    }

    // "1:g1.0 2:w2 3:- ..." for the sessions (game and seat, watched game), then
    // "| g1[Ann,-,-] ..." for the games left (a seat's name, "-" when free, "+left"
    // once departed).
    QString State() const
    {
        QStringList parts;
        // Keys and ids appear in ascending order in the expected strings, so this relies on both
        // containers iterating in key order.
        for (const auto& [key, session] : sessions) {
            QString part = QString::number(key) + ':';
            if (const int id = session->game_id())
                part += QStringLiteral("g%1.%2").arg(id).arg(games.at(id)->Seat_of_session(key));
            if (const int id = session->observed_game_id())
                part += QStringLiteral("w%1").arg(id);
            // A part still ending in ':' means neither seated nor watching, so "-" is added; a
            // seated session that also watches shows both, as in "1:g1.0w2".
            parts << (part.endsWith(':') ? part + '-' : part);
        }
        parts << QStringLiteral("|");
        for (const auto& [id, game] : games) {
            QStringList seats;
            for (const Game_seat& seat : game->seats)
                seats << (!seat.seated ? QStringLiteral("-") : seat.name + (seat.departed ? "+left" : ""));
            parts << QStringLiteral("g%1[%2]").arg(id).arg(seats.join(','));
        }
        return parts.join(' ');
    }
};

}  // namespace

class SeatingTest : public QObject {
    Q_OBJECT

private slots:
    void links_name_each_other_after_every_step_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("state");

        // Taking a seat in game 1 ends watching game 2, even though the two games differ.
        QTest::newRow("taking a seat ends watching")
            << QStringList{"watch 1 2", "seat 1 1 0"}
            << "1:g1.0 2:- 3:- 4:- | g1[Ann,-,-] g2[-,-] g3[-,-]";
        QTest::newRow("watching another game leaves the first")
            << QStringList{"watch 3 2", "watch 4 2", "watch 3 3"}
            << "1:- 2:- 3:w3 4:w2 | g1[-,-,-] g2[-,-] g3[-,-]";
        QTest::newRow("a player of a sought game may watch, and stop")
            << QStringList{"seat 1 1 0", "watch 1 2", "watch 2 2", "stop 1"}
            << "1:g1.0 2:w2 3:- 4:- | g1[Ann,-,-] g2[-,-] g3[-,-]";
        QTest::newRow("a freed seat is taken by another")
            << QStringList{"seat 1 1 0", "seat 2 1 1", "unseat 1 1", "seat 3 1 1"}
            << "1:g1.0 2:- 3:g1.1 4:- | g1[Ann,Cyd,-] g2[-,-] g3[-,-]";
        // Ann's departed seat in game 2 keeps her name, and her later seat in game 1 also ends her
        // watching game 3.
        QTest::newRow("the one who left keeps the seat's name, and plays elsewhere")
            << QStringList{"seat 1 2 0", "seat 2 2 1", "depart 2 0", "watch 1 3", "seat 1 1 0"}
            << "1:g1.0 2:g2.1 3:- 4:- | g1[Ann,-,-] g2[Ann+left,Bob] g3[-,-]";
        QTest::newRow("a dropped game lets its players and observers go")
            << QStringList{"seat 1 2 0", "seat 2 2 1", "watch 3 2", "watch 4 2", "drop 2"}
            << "1:- 2:- 3:- 4:- | g1[-,-,-] g3[-,-]";
        // The drop must clear only links still pointing at game 2: Ann's seat in game 1 and Cyd's
        // watch of game 3 survive.
        QTest::newRow("a dropped game keeps no one who moved on")
            << QStringList{"seat 1 2 0", "seat 2 2 1", "watch 3 2", "depart 2 0", "seat 1 1 0", "watch 3 3", "drop 2"}
            << "1:g1.0 2:- 3:w3 4:- | g1[Ann,-,-] g3[-,-]";
        // Dropping game 1 frees its seats but keeps Ann watching 2 and Bob watching 3, giving
        // "1:w2 2:w3".
        QTest::newRow("a dropped sought game leaves its players' watching")
            << QStringList{"seat 1 1 0", "seat 2 1 1", "watch 1 2", "watch 2 3", "drop 1"}
            << "1:w2 2:w3 3:- 4:- | g2[-,-] g3[-,-]";
        // Bob watches game 2 after being freed, and taking seat 1 again ends that watch.
        QTest::newRow("three seats, freed in the middle and taken again")
            << QStringList{"seat 1 1 0", "seat 2 1 1", "seat 3 1 2", "unseat 1 1", "watch 2 2", "seat 2 1 1"}
            << "1:g1.0 2:g1.1 3:g1.2 4:- | g1[Ann,Bob,Cyd] g2[-,-] g3[-,-]";
    }

    void links_name_each_other_after_every_step()
    {
        QFETCH(QStringList, steps);
        Lobby lobby;
        for (const QString& step : steps) {
            lobby.Apply(step);
            // Checking after each step, not only at the end, reports the first step that breaks a
            // link, named in the failure message.
            const QString broken = lobby.Broken_link();
            QVERIFY2(broken.isEmpty(), qPrintable(step + ": " + broken));
        }
        // Compares the final State() with the row's "state" column.
        QTEST(lobby.State(), "state");
    }

    // Seating copies account id, name and rating from the session into the seat at the moment of
    // seating.
    void a_seat_taken_carries_the_account()
    {
        Lobby lobby;
        lobby.Player("2").rating = 1712;
        lobby.seating.Seat(lobby.Game_of("1"), 1, lobby.Player("2"));
        const Game_seat& seat = lobby.Game_of("1").seats[1];
        QCOMPARE(seat.account_id, 102);
        QCOMPARE(seat.name, QStringLiteral("Bob"));
        QCOMPARE(seat.rating, 1712);
        const Seating::Place place = lobby.seating.Seat_of(lobby.Player("2"));
        QCOMPARE(place.game, &lobby.Game_of("1"));
        QCOMPARE(place.seat, 1);
        // Seat_of gives a null game for a session not seated anywhere.
        QVERIFY(!lobby.seating.Seat_of(lobby.Player("1")).game);
    }
};

// Runs the slots without a GUI; the Q_OBJECT class in this source file is why its .moc file is
// included after this line.
QTEST_GUILESS_MAIN(SeatingTest)
#include "tst_seating.moc"
