#pragma once
// The client's schedule parser, shared with the chat-completions stand-in
// (localservice does not link the application library; the .cpp files here
// compile the parser and what it needs into localservice as well).
#include "../../src/schedule/schedule_parser.h"
