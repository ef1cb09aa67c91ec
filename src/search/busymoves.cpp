// The shared table of the moves being searched.
#include "search/busymoves.h"

BusyMoves busyMoves;
