// The positions of the evaluation run (testeval): four-field FEN texts, ended by an empty text.
#pragma once

extern const char* const kEvalTestPositions[];
