/* The engine's host interface is plain C: this file only has to compile as
   C99 with every warning an error. */

#include "engine/host_api.h"

int tixo_host_api_compiles_as_c(void);

int tixo_host_api_compiles_as_c(void) {
  TixoEngineProject project = {0};
  TixoEngineFrameCallback frame = 0;
  TixoEngineMethodCallHandler handler = 0;
  TixoEngineReplyCallback reply = 0;
  TixoEngineWindowCreatedCallback created = 0;
  (void)frame;
  (void)handler;
  (void)reply;
  (void)created;
  return project.entry_point_argument_count;
}
