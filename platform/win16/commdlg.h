// COMMDLG: the font dialog.
#pragma once

#include "platform/win16/w16types.h"

// A small window of the layer lists the fonts (only fixed-pitch ones with
// CF_FIXEDPITCHONLY); typing a letter selects the next face starting with
// it, the arrow keys move, Return picks and Escape cancels. TRUE when a font
// was picked: its description is in *cf->lpLogFont and cf->iPointSize.
BOOL ChooseFont(CHOOSEFONT* cf);
