// The strength control: a level from SearchSettings::MIN_ELO to MAX_ELO (the engine's own top, where
// nothing is limited) becomes a depth and node limit for each move and a random bonus for each root move,
// so that the engine plays weaker moves now and then, as a player of that level would.
#include <chrono>

#include "game/game.h"
#include "search/settings.h"

namespace {
// The limits of the levels 1000, 1100, ..., 1900, measured in matches against an opponent of known levels:
// the deepest iteration, the nodes of a move (the search looks at its count in steps of 4096), and the
// largest bonus of a root move in centipawns. Between two levels the nodes and the bonus are interpolated.
struct Level {
    int depth;
    int nodes;
    int noise;
};
constexpr Level kLevels[] = {
    {2, 8000, 200},   {2, 16000, 176},  {3, 23000, 163},  {3, 28000, 156},  {4, 32000, 150},
    {4, 50000, 133},  {5, 84000, 116},  {7, 160000, 65},  {8, 300000, 45},  {9, 600000, 25},
};
constexpr int kLevelCount = static_cast<int>(sizeof kLevels / sizeof kLevels[0]);
}  // namespace

void Game::LimitStrength() {
    if (!settings.limitStrength || settings.elo >= SearchSettings::MAX_ELO) return;
    const int elo = settings.elo < SearchSettings::MIN_ELO ? SearchSettings::MIN_ELO : settings.elo;
    const int i = (elo - SearchSettings::MIN_ELO) / 100, part = (elo - SearchSettings::MIN_ELO) % 100;
    const Level& low = kLevels[i < kLevelCount ? i : kLevelCount - 1];
    // Above the last level the limits go on towards the top: one more ply, twice the nodes, no bonus.
    const Level high = i + 1 < kLevelCount ? kLevels[i + 1] : Level{low.depth + 1, 2 * low.nodes, 0};
    const uint64_t nodes = static_cast<uint64_t>(low.nodes + (high.nodes - low.nodes) * part / 100);
    if (nodes < searchtree.nodeLimit) searchtree.nodeLimit = nodes;
    if (low.depth + 1 < searchtree.maxDepth) searchtree.maxDepth = low.depth + 1;
    searchtree.rootNoise = low.noise + (high.noise - low.noise) * part / 100;
    // A new choice for every search.
    static uint32_t searches = 0;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    searchtree.noiseSeed = static_cast<uint32_t>(now) * 2654435761u + ++searches * 40503u;
}
