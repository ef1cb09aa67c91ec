// The strength control: a level from SearchSettings::MIN_ELO to MAX_ELO (the engine's own top) becomes a
// depth and node limit for each move and a random bonus for each root move, so that the engine plays
// weaker moves now and then, as a player of that level would.
#include <chrono>

#include "game/game.h"
#include "search/settings.h"

namespace {
// Nodes a move may take: twice as many for every 100 points, 4096 at the bottom level (the search looks at
// its node count in steps of 4096).
uint64_t StrengthNodes(int elo) {
    const int steps = elo - SearchSettings::MIN_ELO;
    const uint64_t whole = uint64_t{4096} << (steps / 100);
    // The part of a doubling between two hundreds, in steps of a tenth (2^(k/10) * 1024).
    static constexpr uint64_t kTenths[10] = {1024, 1097, 1176, 1261, 1351, 1448, 1552, 1663, 1783, 1911};
    return whole * kTenths[(steps % 100) / 10] / 1024;
}
// The deepest iteration: one more for every 100 points, 1 at the bottom level.
int StrengthDepth(int elo) { return 1 + (elo - SearchSettings::MIN_ELO) / 100; }
// The largest bonus in centipawns: none from the top to 1900, a quarter pawn per 100 points below it.
int StrengthNoise(int elo) { return elo >= 1900 ? 0 : (1900 - elo) / 4; }
}  // namespace

void Game::LimitStrength() {
    if (!settings.limitStrength || settings.elo >= SearchSettings::MAX_ELO) return;
    const int elo = settings.elo < SearchSettings::MIN_ELO ? SearchSettings::MIN_ELO : settings.elo;
    const uint64_t nodes = StrengthNodes(elo);
    if (nodes < searchtree.nodeLimit) searchtree.nodeLimit = nodes;
    if (StrengthDepth(elo) + 1 < searchtree.maxDepth) searchtree.maxDepth = StrengthDepth(elo) + 1;
    searchtree.rootNoise = StrengthNoise(elo);
    // A new choice for every search.
    static uint32_t searches = 0;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    searchtree.noiseSeed = static_cast<uint32_t>(now) * 2654435761u + ++searches * 40503u;
}
