// Every check of the run order, by its area: each area's index names the file that holds each check.
// Each prints its own line ("<name>=ok", or the first failure message, often with figures) and answers
// whether it passed; a check that is not built yet prints "<name>=not built" and fails.
#pragma once

#include "verify/motion/Index.h"
#include "verify/play/Index.h"
#include "verify/rules/Index.h"
