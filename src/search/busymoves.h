// The moves some search thread is searching right now, while helper threads search: a small shared table of
// (node key ^ move) words, so that a thread meeting a move another one is busy with searches it last.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/types.h"

class BusyMoves {
public:
    static constexpr int SLOTS = 32768;  // a power of two
    static constexpr int WAYS = 4;       // words looked at for one move
    // Only nodes with this much depth left mark and defer moves: below it a move is cheap to search twice.
    static constexpr int MIN_DEPTH = 3;

    // The word of a move of the node with this key (never 0).
    static uint64_t Word(uint64_t key, Move move) {
        const uint64_t w = key ^ ((static_cast<uint64_t>(move) + 1) * 0x9E3779B97F4A7C15ull);
        return w ? w : 1;
    }
    // Another thread is searching the move.
    bool Busy(uint64_t word) const {
        const std::atomic<uint64_t>* s = slots + Base(word);
        for (int i = 0; i < WAYS; ++i)
            if (s[i].load(std::memory_order_relaxed) == word) return true;
        return false;
    }
    // The move's search starts: an empty way takes it, else the first way.
    void Mark(uint64_t word) {
        std::atomic<uint64_t>* s = slots + Base(word);
        for (int i = 0; i < WAYS; ++i) {
            const uint64_t v = s[i].load(std::memory_order_relaxed);
            if (v == word) return;
            if (v == 0) {
                s[i].store(word, std::memory_order_relaxed);
                return;
            }
        }
        s[0].store(word, std::memory_order_relaxed);
    }
    // The move's search is over.
    void Unmark(uint64_t word) {
        std::atomic<uint64_t>* s = slots + Base(word);
        for (int i = 0; i < WAYS; ++i)
            if (s[i].load(std::memory_order_relaxed) == word) s[i].store(0, std::memory_order_relaxed);
    }
    // Words in the table (none once every search that marked has ended).
    int Marked() const {
        int n = 0;
        for (const auto& s : slots) n += s.load(std::memory_order_relaxed) != 0;
        return n;
    }

private:
    static uint32_t Base(uint64_t word) { return static_cast<uint32_t>(word >> 49) & (SLOTS - WAYS); }
    std::atomic<uint64_t> slots[SLOTS] = {};
};

// The table of the search threads.
extern BusyMoves busyMoves;
