#include "voksyncrelay.h"

// The relay has no code of its own: its signal is all there is.
