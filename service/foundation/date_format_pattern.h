#pragma once
// The client's own date pattern header, for the schedule parser compiled into
// localservice (see schedule/schedule_parser.h).
#include "../../src/foundation/date_format_pattern.h"
