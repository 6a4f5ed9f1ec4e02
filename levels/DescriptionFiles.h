// The game's resources with the description's own text besides, as the
// build read it: for the tests and fuzzers that read or change the text.
// The game itself carries only the compiled records and the pictures.
#pragma once

#include "levels/Resources.h"

namespace vesk {

const Resources& EmbeddedWithDescriptionText();

}  // namespace vesk
