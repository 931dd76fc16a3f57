// A session's budget for one kind of request that makes the server send to others:
// a bucket that holds a burst and refills at a steady rate, so a person never meets
// it and a flood is cut to that rate whatever its speed.
// Assumption: the caller passes the time (any monotonic clock in milliseconds); the
// budget reads no clock itself, so it is tested on a fake one.
#pragma once

#include <QtGlobal>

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

// The budgets a session holds, one for each kind of request that sends to others.
struct Request_budgets {
    Send_budget seeks{seek_budget_rate};
    Send_budget chat{chat_budget_rate};
    Send_budget observing{observe_budget_rate};
    Send_budget statistics{statistics_budget_rate};
    Send_budget lists{list_budget_rate};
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
