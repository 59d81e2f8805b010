#pragma once
// Output-stream resynchronisation, for a host that reopened its standard
// streams (a console attached late): the engine's and the plugins' output
// then reaches the new streams.

namespace tixo::engine {

void resyncOutputStreams();

}  // namespace tixo::engine
