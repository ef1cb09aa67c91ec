// The static evaluation: material, pawn structure, king safety, piece terms and the endgame rules,
// computed from White's point of view and multiplied by the caller's sign.
#pragma once
#include "board/position.h"

struct PawnHashEntry;

class Evaluation {
public:
    Position* position = nullptr;
    PawnHashEntry* pawnEntry = nullptr;
    int whitePhase = 0;
    int blackPhase = 0;
    int pawnPhase = 0;

    Evaluation() {}
    virtual ~Evaluation() {}

    int EvaluatePos(int sign, Position* pos);
    // Writes the lazy score (already multiplied by sign); true when it may replace the full evaluation.
    bool TryLazyEval(int sign, Position* pos, int alpha, int beta, int& score);
    int WhiteKingProtection();
    int BlackKingProtection();
};

extern Evaluation evaluation;
