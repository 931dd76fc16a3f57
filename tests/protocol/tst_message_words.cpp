// The table of message words: each word once, in the order of its enum, each sent
// by the side that sends it as before, and the lobby pushes exactly the six row
// changes the client applies ahead of the rest.
#include <QtTest>

#include <QSet>

#include <iterator>

#include "protocol/message_words.h"

namespace {

using protocol::Word_kind;

// Collects the text of every table entry that `keep` accepts. Being a set, it ignores order and
// duplicates, which the first test checks on its own.
QSet<QString> Words_where(bool (*keep)(const protocol::Word_entry&))
{
    QSet<QString> words;
    for (int i = 0; i < protocol::message_word_count; ++i)
        if (keep(protocol::message_words[i]))
            words.insert(QLatin1String(protocol::message_words[i].text));
    return words;
}

// Turns the first `count` C strings of an array into a set of words, so it can be compared with
// what Words_where returns.
QSet<QString> Set_of(const char* const* words, int count)
{
    QSet<QString> set;
    for (int i = 0; i < count; ++i)
        set.insert(QLatin1String(words[i]));
    return set;
}

}  // namespace

class MessageWordsTest : public QObject {
    Q_OBJECT

private slots:
    void each_word_is_one_entry_in_the_order_of_its_enum()
    {
        QSet<QString> seen;
        for (int i = 0; i < protocol::message_word_count; ++i) {
            const protocol::Word_entry& entry = protocol::message_words[i];
            const QString text = QLatin1String(entry.text);
            // Each entry's word equals its index, so message_words[int(word)] is the entry of that
            // word, and Text(word) must give the same text.
            QCOMPARE(int(entry.word), i);
            QVERIFY2(!seen.contains(text), qPrintable(text));
            seen.insert(text);
            // A word ends at the first "::": one holding a ':' or nothing could not be told apart.
            QVERIFY2(!text.isEmpty() && !text.contains(QLatin1Char(':')), qPrintable(text));
            // A word that neither side sends would be a dead table entry, so every entry must be
            // sent by at least one side.
            QVERIFY2(entry.from_client != Word_kind::Not_sent || entry.from_server != Word_kind::Not_sent,
                     qPrintable(text));
            QCOMPARE(protocol::Text(entry.word), QLatin1String(entry.text));
        }
    }

    // What the server sends is exactly what the client's dispatcher handles.
    void the_server_sends_the_words_the_client_handles()
    {
        // These sets are compared as a whole, so a word added to the table on the server side but
        // missing here fails, and so does the reverse.
        static const char* const handled[] = {
            "message", "verify_alive", "killed_inactivity", "register_response", "login_response",
            "players_begin", "players", "player_add", "player_remove", "sought_games_begin",
            "active_games_begin", "sought_games", "active_games", "sought_game_add", "active_game_add",
            "sought_game_remove", "active_game_remove", "accept_game_response", "game_begin",
            "game_begin_observe", "player_move", "game_over", "clock_expired", "game_aborted",
            "chat_message", "player_stats"};
        // The lambdas capture nothing, so they convert to the function pointer Words_where takes.
        QCOMPARE(Words_where([](const protocol::Word_entry& e) { return e.from_server != Word_kind::Not_sent; }),
                 Set_of(handled, int(std::size(handled))));
    }

    // What the client sends is exactly what the server's handlers take.
    void the_client_sends_the_words_the_server_handles()
    {
        static const char* const handled[] = {
            "login", "register", "verify_alive", "client_error", "logout", "players", "sought_games",
            "active_games", "seek_game", "accept_game", "active_game_observe", "player_move",
            "player_score", "game_aborted", "clock_expired", "chat_to_players", "chat_to_observers",
            "chat_to_all", "player_stats"};
        QCOMPARE(Words_where([](const protocol::Word_entry& e) { return e.from_client != Word_kind::Not_sent; }),
                 Set_of(handled, int(std::size(handled))));
    }

    void the_lobby_pushes_are_the_six_row_changes()
    {
        static const char* const pushes[] = {"player_add",      "player_remove",   "sought_game_add",
                                             "sought_game_remove", "active_game_add", "active_game_remove"};
        // Here Is_lobby_push is called with a Word; in a_received_text_is_a_push_by_its_word it is
        // called with a received text.
        QCOMPARE(Words_where([](const protocol::Word_entry& e) { return protocol::Is_lobby_push(e.word); }),
                 Set_of(pushes, int(std::size(pushes))));
        // Only the server pushes.
        for (int i = 0; i < protocol::message_word_count; ++i)
            QVERIFY(protocol::message_words[i].from_client != Word_kind::Lobby_push);
    }

    void a_received_text_is_a_push_by_its_word_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("push");
        // A text is a push only when it starts with one of the six words followed at once by "::".
        // "player_remove::" with nothing after still counts.
        QTest::newRow("player added") << "player_add::3,Ann,1500,42" << true;
        QTest::newRow("player removed, nothing after") << "player_remove::" << true;
        QTest::newRow("sought game added") << "sought_game_add::5=300,Hex" << true;
        QTest::newRow("sought game removed") << "sought_game_remove::5" << true;
        QTest::newRow("active game added") << "active_game_add::5=300,Hex" << true;
        QTest::newRow("active game removed") << "active_game_remove::5" << true;
        QTest::newRow("a whole list") << "players::1=a:2=b" << false;
        QTest::newRow("a move") << "player_move::5=pass" << false;
        QTest::newRow("a push word without separator") << "player_add" << false;
        QTest::newRow("one colon") << "player_add:3" << false;
        // The word must match whole: a longer word, or a prefix before it, is not a push.
        QTest::newRow("a longer word") << "player_adds::3" << false;
        QTest::newRow("a word before it") << "xplayer_add::3" << false;
        // Only the message's first word counts, so a push word inside the arguments is not a push.
        QTest::newRow("a push word as argument") << "message::player_add::3" << false;
        QTest::newRow("empty") << "" << false;
    }

    void a_received_text_is_a_push_by_its_word()
    {
        QFETCH(QString, text);
        QFETCH(bool, push);
        QCOMPARE(protocol::Is_lobby_push(text), push);
    }

    void a_message_is_its_word_the_separator_and_its_arguments_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("text");
        QTest::newRow("no arguments") << int(protocol::Word::logout) << "" << "logout::";
        // The arguments are appended unchanged, even when they contain "::", so a reader must
        // split at the first "::".
        QTest::newRow("arguments as they are") << int(protocol::Word::chat_to_all) << "7,a, b::c" << "chat_to_all::7,a, b::c";
        // The enum value register_account travels as the text "register".
        QTest::newRow("registration travels as register")
            << int(protocol::Word::register_account) << "1,n,n,e,p" << "register::1,n,n,e,p";
    }

    void a_message_is_its_word_the_separator_and_its_arguments()
    {
        QFETCH(int, word);
        QFETCH(QString, arguments);
        QFETCH(QString, text);
        // The rows store the word as an int, and it is converted back to Word for the call.
        QCOMPARE(protocol::Message_text(protocol::Word(word), arguments), text);
    }
};

QTEST_APPLESS_MAIN(MessageWordsTest)
#include "tst_message_words.moc"
