// The stand-in finds schedules exactly as the client does.
#include "../../src/schedule/schedule_parser.cpp"
