// Position set-up from FEN, the diagnostic print and the key computation.
#include "board/position.h"

#include <cstring>
#include <utility>

namespace {

// Builds a board state from FEN text, derives its hash keys, and can print or verify the result.
// SetPosition parses into a scratch Position, settles the castling rooks' slots, fills board[]
// from the piece lists, computes the keys and only then copies the whole block over the current
// object. IsConsistent works the other way, rebuilding bitboards, counters and keys from the lists
// to compare with the stored ones. Clear, SetPosition and SameState treat the fields from wpieces
// to side as one run of bytes, so they depend on the declaration order in the class.
const char* const kInitialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq";

// Setting bit 32 folds upper case to lower, so 'N' and 'n' both give KNIGHT and the caller reads
// the colour from the case. 0 stands for no piece.
int PieceType(char c) {
    switch (c | 32) {
        case 'k': return KING;
        case 'p': return PAWN;
        case 'b': return BISHOP;
        case 'n': return KNIGHT;
        case 'r': return ROOK;
        case 'q': return QUEEN;
        default: return 0;
    }
}

}  // namespace

// Clear must come first: SetPosition reads the old wsquare and bsquare values, which would
// otherwise be indeterminate.
Position::Position() {
    Clear();
    SetPosition(kInitialFen);
}

Position::Position(const char* fen) {
    Clear();
    if (SetPosition(fen) != 0) SetPosition(kInitialFen);
}

// The range starts at the first data member, which keeps the hidden virtual-table pointer out of
// it, and ends after side. A field declared outside that span would not be cleared.
void Position::Clear() {
    std::memset(static_cast<void*>(&wpieces[0]), 0,
                reinterpret_cast<const char*>(&side + 1) - reinterpret_cast<const char*>(&wpieces[0]));
}

char Position::cpiece(int type) {
    switch (type) {
        case KING: return 'K';
        case PAWN: return 'P';
        case BISHOP: return 'B';
        case KNIGHT: return 'N';
        case ROOK: return 'R';
        case QUEEN: return 'Q';
        default: return 'X';
    }
}

int Position::SetPosition(const char* fen, int* halfMoveClock) {
    if (fen == nullptr) return -1;
    // The NoSetup constructor sets no fields; the default one would call SetPosition again and
    // recurse without end. Each field therefore needs a value before the final copy.
    Position p{NoSetup{}};
    // Work on a copy so that a rejected text leaves this position as it was.
    std::memset(static_cast<void*>(&p.wpieces[0]), 0, sizeof(p.wpieces) * 4);
    // Empty slots take over this position's old square numbers. These mean nothing while the type
    // is EMPTY, but they give the final block copy defined values.
    for (int i = SLOT_KING; i < SLOTS; ++i) {
        p.wtype[i] = p.btype[i] = EMPTY;
        p.wsquare[i] = wsquare[i];
        p.bsquare[i] = bsquare[i];
    }
    p.wmaterial = p.bmaterial = p.wpmaterial = p.bpmaterial = 0;
    // Slots 8 to 15 go, in reading order, to pawns and to pieces whose own slots are taken. With
    // eight pawns a second queen would be a ninth entry, and the text is rejected.
    int nextExtra[2] = {8, 8};
    int kings[2] = {0, 0};

    const char* s = fen;
    while (*s == ' ') ++s;
    int rank = 7, file = 0;
    for (; *s && *s != ' '; ++s) {
        char c = *s;
        if (c >= '1' && c <= '8') {
            file += c - '0';
            // A full rank leaves file at 8, which is allowed until another piece or digit follows:
            // "pppppppp1" reaches 9 and fails.
            if (file > 8) return -1;
        } else if (c == '/') {
            if (--rank < 0) return -1;
            file = 0;
        } else {
            int type = PieceType(c);
            if (type == 0 || file >= 8) return -1;
            int colour = (c >= 'a') ? BLACK : WHITE;
            int sq = file + 8 * rank;
            if (type == PAWN && (rank == 0 || rank == 7)) return -1;
            int* tp = p.types(colour);
            int slot;
            switch (type) {
                case KING: slot = 0; break;
                case BISHOP: slot = tp[1] >= EMPTY ? 1 : tp[2] >= EMPTY ? 2 : -1; break;
                case KNIGHT: slot = tp[3] >= EMPTY ? 3 : tp[4] >= EMPTY ? 4 : -1; break;
                case ROOK: slot = tp[5] >= EMPTY ? 5 : tp[6] >= EMPTY ? 6 : -1; break;
                case QUEEN: slot = tp[7] >= EMPTY ? 7 : -1; break;
                default: slot = -1; break;
            }
            if (type == KING && ++kings[colour] > 1) return -1;
            if (slot < 0) {
                if (nextExtra[colour] > 15) return -1;
                slot = nextExtra[colour]++;
            }
            tp[slot] = type;
            p.squares(colour)[slot] = sq;
            Bitboard* pc = p.pieces(colour);
            Bitboard* pr = colour ? p.bpiecesrev : p.wpiecesrev;
            pc[0] |= squaremask[sq];
            pc[type] |= squaremask[sq];
            pr[0] |= squaremaskrev[sq];
            pr[type] |= squaremaskrev[sq];
            if (type == PAWN)
                ++(colour ? p.bpmaterial : p.wpmaterial);
            else if (type != KING)
                (colour ? p.bmaterial : p.wmaterial) += piecevalue[type];
            ++file;
        }
    }
    if (kings[WHITE] != 1 || kings[BLACK] != 1) return -1;

    // Side to move: the first of w, W, b, B after the placement.
    while (*s && *s != 'w' && *s != 'W' && *s != 'b' && *s != 'B') ++s;
    if (!*s) return -1;
    p.side = (*s == 'w' || *s == 'W') ? WHITE : BLACK;
    ++s;

    p.castle = 0;
    for (; *s == ' ' || *s == 'K' || *s == 'Q' || *s == 'k' || *s == 'q'; ++s) {
        if (*s == 'K') p.castle |= WHITE_KINGSIDE;
        if (*s == 'Q') p.castle |= WHITE_QUEENSIDE;
        if (*s == 'k') p.castle |= BLACK_KINGSIDE;
        if (*s == 'q') p.castle |= BLACK_QUEENSIDE;
    }

    // Castling rights: the king must stand on its square and a rook on the corner, which moves into the
    // castling slot. A right without them is dropped (as GUIs send rights the pieces cannot have).
    static const int order[4][4] = {{WHITE_QUEENSIDE, WHITE, SLOT_QUEEN_ROOK, 0},
                                     {WHITE_KINGSIDE, WHITE, SLOT_KING_ROOK, 7},
                                     {BLACK_QUEENSIDE, BLACK, SLOT_QUEEN_ROOK, 56},
                                     {BLACK_KINGSIDE, BLACK, SLOT_KING_ROOK, 63}};
    // Slots 5 and 6 were filled in reading order, so a corner rook may sit in either, or in an
    // extra slot. A later entry cannot displace a rook settled earlier, because that one stands on
    // a different corner. The step must precede the filling of board[], which stores slot numbers.
    for (const auto& o : order) {
        if (!(p.castle & o[0])) continue;
        int colour = o[1], cslot = o[2], corner = o[3];
        int* tp = p.types(colour);
        int* sp = p.squares(colour);
        if (sp[SLOT_KING] != (colour == WHITE ? 4 : 60)) {
            p.castle &= ~o[0];
            continue;
        }
        if (tp[cslot] == ROOK && sp[cslot] == corner) continue;
        int k = -1;
        for (int i = SLOT_KING; i < SLOTS; ++i)
            if (tp[i] == ROOK && sp[i] == corner) k = i;
        if (k < 0) {
            p.castle &= ~o[0];
            continue;
        }
        if (tp[cslot] >= EMPTY) {
            tp[cslot] = ROOK;
            sp[cslot] = corner;
            tp[k] = EMPTY;
        } else {
            // The castling slot holds a rook elsewhere, or another piece: exchange the two slots.
            std::swap(tp[cslot], tp[k]);
            std::swap(sp[cslot], sp[k]);
        }
    }

    // En passant: only a field naming the square behind a pawn that has just advanced two squares.
    while (*s == ' ' || *s == '-') ++s;
    // 0 can mean none because a pawn open to en-passant capture stands on the fourth or fifth
    // rank, never on a1.
    p.ep = 0;
    if (s[0] >= 'a' && s[0] <= 'h' && s[1] >= '1' && s[1] <= '8') {
        // After e2-e4 the field e3 gives t = 20, pawn = 28 (e4) and start = 12 (e2); ep becomes
        // 28, the pawn's square and not the field's.
        int t = (s[0] - 'a') + 8 * (s[1] - '1');
        int pawn = p.side == WHITE ? t - 8 : t + 8;
        int start = p.side == WHITE ? t + 8 : t - 8;
        int them = p.side ^ 1;
        bool rightRank = p.side == WHITE ? RankOf(t) == 5 : RankOf(t) == 2;
        Bitboard occ = p.wpieces[0] | p.bpieces[0];
        // rightRank is tested first because pawn or start can lie off the board for other ranks:
        // with White to move, t = 60 gives start = 68.
        if (rightRank && (p.pieces(them)[PAWN] & squaremask[pawn]) && !(occ & squaremask[t]) &&
            !(occ & squaremask[start]))
            p.ep = pawn;
    }
    // The half-move clock: the number after the en-passant field.
    if (s[0] >= 'a' && s[0] <= 'h' && s[1] >= '1' && s[1] <= '8') s += 2;
    while (*s == ' ') ++s;
    int clock = 0;
    // Once the value reaches 100000 further digits are skipped, so it cannot exceed 999999 or
    // overflow.
    for (; *s >= '0' && *s <= '9'; ++s) clock = clock < 100000 ? clock * 10 + (*s - '0') : clock;

    for (int sq = 0; sq < 64; ++sq) p.board[sq] = EMPTY;
    for (int c = 0; c < 2; ++c)
        for (int i = SLOT_KING; i < SLOTS; ++i)
            if (p.types(c)[i] < EMPTY) p.board[p.squares(c)[i]] = i;
    p.ComputeKeys();

    // The side that has just moved must not be in check.
    if (p.InCheck(p.side ^ 1)) return -1;

    // Nothing before this point writes to this object or to *halfMoveClock, so each earlier return
    // leaves both untouched.
    std::memcpy(static_cast<void*>(&wpieces[0]), &p.wpieces[0],
                reinterpret_cast<const char*>(&p.side + 1) - reinterpret_cast<const char*>(&p.wpieces[0]));
    if (halfMoveClock) *halfMoveClock = clock;
    return 0;
}

void Position::ComputeKeys() {
    code = side == WHITE ? ~0ULL : 0ULL;
    pawncode = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = SLOT_KING; i < SLOTS; ++i) {
            int t = types(c)[i];
            if (t >= EMPTY) continue;
            // A black piece of type t on e4 (28) uses entry 28 * 16 + 8 + t = 456 + t. No piece
            // has type 0, which leaves entry 28 * 16 = 448 free to stand for ep = 28.
            code ^= zobrist[squares(c)[i] * 16 + c * 8 + t];
        }
    if (ep) code ^= zobrist[ep * 16];
    for (int r = 0; r < 4; ++r)
        if (castle & (1 << r)) code ^= castlezobrist[r];
    // Surplus pieces can share these slots with the pawns, hence the type test.
    for (int c = 0; c < 2; ++c)
        for (int i = SLOT_PAWN; i < SLOTS; ++i)
            if (types(c)[i] == PAWN) pawncode ^= pawnzobrist[squares(c)[i]];
}

void Position::Print(FILE* stream) const {
    for (int i = SLOT_KING; i < SLOTS; ++i) {
        if (wtype[i] < EMPTY && (wpieces[0] & squaremask[wsquare[i]]))
            std::fprintf(stream, "%c%c%c", cpiece(wtype[i]), 'a' + FileOf(wsquare[i]), '1' + RankOf(wsquare[i]));
        if (btype[i] < EMPTY && (bpieces[0] & squaremask[bsquare[i]]))
            std::fprintf(stream, "%c%c%c", cpiece(btype[i]) + 32, 'a' + FileOf(bsquare[i]), '1' + RankOf(bsquare[i]));
    }
    std::fprintf(stream, "\n- - - - - - - -\n");
    for (int r = 7; r >= 0; --r) {
        for (int f = 0; f < 8; ++f) {
            int sq = f + 8 * r;
            char c = '.';
            if (wpieces[0] & squaremask[sq])
                c = cpiece(wtype[board[sq]]);
            else if (bpieces[0] & squaremask[sq])
                c = static_cast<char>(cpiece(btype[board[sq]]) + 32);
            std::fprintf(stream, "%c ", c);
        }
        std::fprintf(stream, "\n");
    }
    std::fprintf(stream, "- - - - - - - -\n");
    std::fprintf(stream, ">> code= %u %u\n", static_cast<unsigned>(code >> 32), static_cast<unsigned>(code));
    // The masked bits are printed as they are, so full rights read 1 2 4 8 and a missing one reads
    // 0.
    std::fprintf(stream, ">> e.p.=%d castle=%d %d %d %d\n", ep, castle & WHITE_KINGSIDE, castle & WHITE_QUEENSIDE,
                 castle & BLACK_KINGSIDE, castle & BLACK_QUEENSIDE);
    std::fprintf(stream, side == WHITE ? ">> moves white\n" : ">> moves black\n");
    std::fprintf(stream, ">> wmaterial=%d wpmaterial=%d\n", wmaterial, wpmaterial);
    std::fprintf(stream, ">> bmaterial=%d bpmaterial=%d\n", bmaterial, bpmaterial);
    std::fflush(stream);
}

// The comparison covers slot order and the squares left over in empty slots, so two positions with
// the same pieces on the board can still differ here.
bool Position::SameState(const Position& o) const {
    return std::memcmp(&wpieces[0], &o.wpieces[0],
                       reinterpret_cast<const char*>(&side + 1) - reinterpret_cast<const char*>(&wpieces[0])) == 0;
}

bool Position::CheckedAfterMove() const {
    static thread_local unsigned calls = 0;
    if ((wpieces[0] & bpieces[0]) != 0 || wtype[SLOT_KING] != KING || btype[SLOT_KING] != KING ||
        board[wsquare[SLOT_KING]] != SLOT_KING || board[bsquare[SLOT_KING]] != SLOT_KING)
        return false;
    // On each thread 15 calls that pass the tests above return true at once and the 16th runs
    // IsConsistent. The counter is shared by all positions of the thread.
    return (++calls & 15) != 0 || IsConsistent();
}

bool Position::IsConsistent() const {
    Bitboard sets[2][7] = {};
    int material[2] = {0, 0}, pawns[2] = {0, 0};
    int slotOn[64];
    for (int& s : slotOn) s = EMPTY;
    for (int c = 0; c < 2; ++c) {
        if (types(c)[SLOT_KING] != KING) return false;
        for (int slot = SLOT_KING; slot < SLOTS; ++slot) {
            const int t = types(c)[slot];
            if (t >= EMPTY) continue;
            const int sq = squares(c)[slot];
            // The range tests come before the lookups, so a bad square is never used as an index;
            // slotOn exposes two pieces on one square.
            if (t < KING || t > QUEEN || sq < 0 || sq > 63 || slotOn[sq] != EMPTY || board[sq] != slot) return false;
            slotOn[sq] = slot;
            sets[c][0] |= squaremask[sq];
            sets[c][t] |= squaremask[sq];
            if (t == PAWN)
                ++pawns[c];
            else if (t != KING)
                material[c] += piecevalue[t];
        }
    }
    // The loop above looked only at squares holding a listed piece; this one finds a slot number
    // left behind on a vacated square.
    for (int sq = 0; sq < 64; ++sq)
        if (slotOn[sq] == EMPTY && board[sq] != EMPTY) return false;
    // Square sq in bit 63 - sq: the bytes in reverse order, and the bits of each byte.
    auto reversed = [](Bitboard b) {
        b = ((b >> 1) & 0x5555555555555555ULL) | ((b & 0x5555555555555555ULL) << 1);
        b = ((b >> 2) & 0x3333333333333333ULL) | ((b & 0x3333333333333333ULL) << 2);
        b = ((b >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((b & 0x0F0F0F0F0F0F0F0FULL) << 4);
        // Bit 10 shows the path: the three swaps take it to 11, 9 and 13, and the byte reversal to
        // 53 = 63 - 10.
        return __builtin_bswap64(b);
    };
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 7; ++t)
            if (pieces(c)[t] != sets[c][t] || piecesrev(c)[t] != reversed(sets[c][t])) return false;
    if (wmaterial != material[WHITE] || bmaterial != material[BLACK] || wpmaterial != pawns[WHITE] ||
        bpmaterial != pawns[BLACK])
        return false;
    // ComputeKeys overwrites the keys, so it runs on a copy and the stored ones remain for the
    // comparison.
    Position fresh(*this);
    fresh.ComputeKeys();
    return fresh.code == code && fresh.pawncode == pawncode;
}
