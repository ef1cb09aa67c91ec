// The static evaluation: material, pawn structure, king safety, piece terms and the endgame rules,
// computed from White's point of view and multiplied by the caller's sign.
#pragma once
#include "board/position.h"
#include "eval/pawnhashtable.h"

class Evaluation {
public:
    Position* position = nullptr;
    PawnHashEntry* pawnEntry = nullptr;  // the pawn hash slot of the position; null without pawns
    int whitePhase = 0;                  // White's piece material in steps of 8, at most 3
    int blackPhase = 0;
    int pawnPhase = 0;                   // all pawns in steps of 4
    int lazyPawns = 0;                   // the pawn score of TryLazyEval's position
    int sideToMoveCheck = -1;            // check code of the side to move in the last Evaluate; -1 not computed
    // Holds the pawn score of the last position when no pawn hash table is there (or it has no entries).
    PawnHashEntry ownEntry{};
    // The pawn hash table this evaluation uses: the engine's table, or one of a search thread's own.
    PawnHashTable* const* pawnTable = &pawnHashTable;
    // Both colours' pawn values for each phase of the opponent (White's by blackPhase, Black's by whitePhase,
    // 16-bit sums), for the pawn structures met lately: a capture of a piece changes the phases and leaves
    // the pawns, and the pawn hash table keeps one phase of a structure, so the search comes back to
    // structures whose slot holds the other phase. A slot's pawns 0 is empty (no score is kept without pawns).
    struct PawnParts {
        Bitboard pawns = 0;
        Bitboard white = 0;
        int16_t whiteValue[4] = {};
        int16_t blackValue[4] = {};
    };
    static constexpr uint32_t PAWN_PARTS = 1024;
    PawnParts pawnParts[PAWN_PARTS];

    Evaluation() {}
    virtual ~Evaluation() {}
    Evaluation(const Evaluation&) = delete;
    Evaluation& operator=(const Evaluation&) = delete;

    int EvaluatePos(int sign, Position* pos);
    // Starts loading the pawn table slot of a pawn key that is about to be evaluated.
    void PrefetchPawns(uint32_t pawncode) const {
        const PawnHashTable* table = *pawnTable;
        if (table != nullptr && table->count != 0) __builtin_prefetch(table->Slot(pawncode));
    }
    // Writes the lazy score (already multiplied by sign); true when it may replace the full evaluation.
    bool TryLazyEval(int sign, Position* pos, int alpha, int beta, int& score);
    // The full evaluation of the position TryLazyEval has just estimated (its phases and pawn score reused).
    int EvaluateAfterLazy(int sign);
    // The full evaluation of the position set by SetPhases, with its pawn-structure score.
    int Evaluate(int sign, int pawnScore);
    int WhiteKingProtection();
    int BlackKingProtection();

    // The pieces of the evaluation, each reading position and the phases set by SetPhases.
    void SetPhases(Position* pos);
    // Pawn-structure score through the pawn hash table (computed and stored on a miss); sets pawnEntry.
    int ProbePawns();
    // Pawn-structure score computed from the board, in 16-bit arithmetic.
    int PawnStructure() const;
    // The same score through pawnParts (the parts computed for all phases at once on a miss).
    int PawnStructureByParts();
    // Sum of the knight, bishop, rook and queen terms, White's minus Black's.
    int PieceTerms() const;
    // The term of the knight, bishop, rook or queen on sq, from its owner's point of view.
    int PieceTerm(int colour, int sq) const;
    // The 300-point bonuses of pawns the lone enemy king cannot catch, White's minus Black's.
    int UnstoppablePawns() const;
};

extern Evaluation evaluation;
