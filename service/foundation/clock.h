#pragma once
// The client's own clock header, for the schedule parser compiled into
// localservice (see schedule/schedule_parser.h).
#include "../../src/foundation/clock.h"
