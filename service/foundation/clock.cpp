// Part of the schedule parser compiled into localservice.
#include "../../src/foundation/clock.cpp"
