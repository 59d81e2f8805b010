// Part of the schedule parser compiled into localservice.
#include "../../src/foundation/date_format_pattern.cpp"
