// A session's budget for one kind of request that makes the server send to others:
// a bucket that holds a burst and refills at a steady rate, so a person never meets
// it and a flood is cut to that rate whatever its speed.
// Assumption: the caller passes the time (any monotonic clock in milliseconds); the
// budget reads no clock itself, so it is tested on a fake one.
#pragma once

#include <QString>
#include <QtGlobal>

#include <cmath>
#include <deque>
#include <optional>

struct Budget_rate {
    double burst;       // units that may be spent at once
    double per_second;  // units that come back each second
};

// Seeks, replacing the player's own or not: a player tries a few settings in a row,
// then waits for an opponent. Each one pushes an add to every session, and one that
// replaces a sought game a remove as well.
constexpr Budget_rate seek_budget_rate{5, 1};
// Chat, in units of chat_characters_per_unit characters begun: a few short lines a
// second, or one long line every second or so, which 20 senders at once still keep
// below what a slow reader takes in.
constexpr Budget_rate chat_budget_rate{8, 3};
constexpr int chat_characters_per_unit = 250;
// Observing: a game's description and every move so far, each time.
constexpr Budget_rate observe_budget_rate{5, 1};
// Statistics: two database reads and a record per game.
constexpr Budget_rate statistics_budget_rate{5, 1};
// The lists (players, sought and active games), in units of one request plus one for
// each list_entries_per_unit entries begun, since a list's cost grows with the lobby:
// a login asks for all three, and the burst holds two logins' worth in a lobby of
// 4,000 players, the steady rate a refresh every few seconds.
constexpr Budget_rate list_budget_rate{120, 12};
constexpr int list_entries_per_unit = 100;
// Moves: a burst for a quick exchange, then more than anyone places for long, while
// a pair that plays only to fill a game takes over half an hour to reach its most
// moves (and the server's work for each game stays small).
constexpr Budget_rate move_budget_rate{20, 5};

class Send_budget {
public:
    explicit constexpr Send_budget(Budget_rate rate) : rate_(rate), units_(rate.burst) {}

    // Spends `cost` units at `now_ms` when the budget holds them; otherwise spends
    // nothing and returns false.
    bool Spend(qint64 now_ms, double cost = 1)
    {
        Refill(now_ms);
        if (units_ < cost)
            return false;
        units_ -= cost;
        refusing_ = false;
        return true;
    }
    // Milliseconds from `now_ms` until the budget holds `cost`; 0 when it does now.
    qint64 Wait_ms(qint64 now_ms, double cost = 1) const
    {
        const double units = started_ && now_ms > last_ms_
                                 ? qMin(rate_.burst, units_ + double(now_ms - last_ms_) * rate_.per_second / 1000.0)
                                 : units_;
        return units >= cost ? 0 : qint64(std::ceil((cost - units) * 1000.0 / rate_.per_second));
    }
    // True for the first refusal since the last spend: a flooder is told once for
    // each run of refused requests, not once for each.
    bool First_refusal()
    {
        const bool first = !refusing_;
        refusing_ = true;
        return first;
    }

private:
    void Refill(qint64 now_ms)
    {
        // A clock that went back gives nothing, and the bucket never holds more
        // than a burst.
        if (started_ && now_ms > last_ms_)
            units_ = qMin(rate_.burst, units_ + double(now_ms - last_ms_) * rate_.per_second / 1000.0);
        if (!started_ || now_ms > last_ms_)
            last_ms_ = now_ms;
        started_ = true;
    }

    Budget_rate rate_;
    double units_;
    qint64 last_ms_ = 0;
    bool started_ = false;
    bool refusing_ = false;
};

// A move that comes over the budget is a move of a game all the same: it is never
// dropped, but held with the time it came and let go, in order, as the budget allows.
// The server reads nothing more from a session while it holds one of its moves, so
// what the session sent after it keeps its place and nothing piles up in memory.
struct Held_move {
    QString arguments;  // of the "player_move" request, as it came
    qint64 arrived_ms = 0;
};

class Move_pacer {
public:
    explicit Move_pacer(Budget_rate rate) : budget_(rate) {}

    // A move arriving at `now_ms`: true when it goes now (nothing is held before it
    // and the budget holds it); otherwise it is held.
    bool Arrive(qint64 now_ms, const QString& arguments)
    {
        if (held_.empty() && budget_.Spend(now_ms)) {
            holding_run_ = false;
            return true;
        }
        held_.push_back(Held_move{arguments, now_ms});
        return false;
    }
    bool Holding() const { return !held_.empty(); }
    // The first held move; only while Holding().
    const Held_move& First_held() const { return held_.front(); }
    // Milliseconds from `now_ms` until the first held move may go.
    qint64 Wait_ms(qint64 now_ms) const { return held_.empty() ? 0 : budget_.Wait_ms(now_ms); }
    // The first held move once the budget holds it at `now_ms` (it is spent on it).
    std::optional<Held_move> Release(qint64 now_ms)
    {
        if (held_.empty() || !budget_.Spend(now_ms))
            return std::nullopt;
        Held_move move = std::move(held_.front());
        held_.pop_front();
        return move;
    }
    // True for the first hold since a move went at once: logged once for each run.
    bool First_hold()
    {
        const bool first = !holding_run_;
        holding_run_ = true;
        return first;
    }

private:
    Send_budget budget_;
    std::deque<Held_move> held_;
    bool holding_run_ = false;
};

// The budgets a session holds, one for each kind of request that sends to others.
struct Request_budgets {
    Send_budget seeks{seek_budget_rate};
    Send_budget chat{chat_budget_rate};
    Send_budget observing{observe_budget_rate};
    Send_budget statistics{statistics_budget_rate};
    Send_budget lists{list_budget_rate};
    Move_pacer moves{move_budget_rate};
};

// What a chat line of `characters` costs: one unit for each chat_characters_per_unit
// begun, and at least one.
constexpr double Chat_line_cost(qsizetype characters)
{
    return double(qMax<qsizetype>(1, (characters + chat_characters_per_unit - 1) / chat_characters_per_unit));
}

// What a list of `entries` costs: one unit for the request, and one for each
// list_entries_per_unit entries begun.
constexpr double List_cost(qsizetype entries)
{
    return double(1 + (qMax<qsizetype>(0, entries) + list_entries_per_unit - 1) / list_entries_per_unit);
}
