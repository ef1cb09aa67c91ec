/*
 * Both searches run from newest to oldest and stop after comparing the first flagged entry.
 */
#include "board/replist.h"

int RepList::Repetition(uint64_t key) const {
    int n = 0;
    for (int i = (count < CAPACITY ? count : CAPACITY) - 1; i >= 0; --i) {
        if (keys[i] == key) ++n;
        if (flags[i]) break;
    }
    return n;
}

int RepList::CheckDouble(uint64_t key) const {
    // Begins one before the newest entry, which past CAPACITY was not kept.
    for (int i = count <= CAPACITY ? count - 2 : CAPACITY - 1; i >= 0; --i) {
        if (keys[i] == key) return 2;
        if (flags[i]) return 1;
    }
    return 1;
}
