#ifndef TIXO_ENGINE_HOST_API_H_
#define TIXO_ENGINE_HOST_API_H_
/*
 * The engine's plain C interface: what a host program calls when it is built
 * apart from the engine's C++ and Qt (the Windows host). The engine library
 * exports these functions; a host binds them when it is loaded.
 *
 * Every call, callback and handler runs on the host's UI thread, the thread
 * that runs its message loop. Texts are UTF-8 unless said otherwise; paths
 * are the system's own path characters (UTF-16 on Windows). Values on method
 * channels are bytes of the standard message codec (engine/standard_codec.h):
 * one value, its type byte first.
 *
 * Handles are opaque. A controller made by TixoEngineViewControllerCreate is
 * the host's to destroy; the engine, view, registrars and messenger belong to
 * it. A controller handed to the window-created callback is borrowed.
 */

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(TIXO_ENGINE_IMPLEMENTATION)
#define TIXO_ENGINE_EXPORT __declspec(dllexport)
#else
#define TIXO_ENGINE_EXPORT __declspec(dllimport)
#endif
#else
#define TIXO_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
typedef wchar_t TixoEnginePathChar;
#else
typedef char TixoEnginePathChar;
#endif

typedef struct TixoEngineViewController* TixoEngineViewControllerRef;
typedef struct TixoEngine* TixoEngineRef;
typedef struct TixoEngineView* TixoEngineViewRef;
typedef struct TixoEnginePluginRegistrar* TixoEnginePluginRegistrarRef;
typedef struct TixoEngineMessenger* TixoEngineMessengerRef;
typedef struct TixoEngineMethodChannel* TixoEngineMethodChannelRef;
typedef struct TixoEngineMethodResult* TixoEngineMethodResultRef;

/* What an engine loads. Relative paths count from the program's folder. */
typedef struct {
  const TixoEnginePathChar* assets_path;
  const TixoEnginePathChar* icu_data_path;
  const TixoEnginePathChar* application_code_path;
  /* NULL or "": the application's default entry point. */
  const char* entry_point;
  /* The application's arguments, in order; count 0 and NULL for none. */
  const char* const* entry_point_arguments;
  int entry_point_argument_count;
} TixoEngineProject;

/* ---- View controller: an engine running a project, and its view. ---- */

/*
 * Starts an engine on the project, with a view of width x height physical
 * pixels. The application's entry point runs once the host returns to its
 * message loop, so plugins registered right after creation are there for the
 * application's first line. NULL when the engine cannot start (the
 * application code or its entry point is missing). The project is copied.
 */
TIXO_ENGINE_EXPORT TixoEngineViewControllerRef
TixoEngineViewControllerCreate(int width, int height, const TixoEngineProject* project);
/* Shuts the engine down (what was already sent is still delivered, then the
   plugins go) and destroys the view. */
TIXO_ENGINE_EXPORT void TixoEngineViewControllerDestroy(TixoEngineViewControllerRef controller);
TIXO_ENGINE_EXPORT TixoEngineRef TixoEngineViewControllerGetEngine(TixoEngineViewControllerRef controller);
TIXO_ENGINE_EXPORT TixoEngineViewRef TixoEngineViewControllerGetView(TixoEngineViewControllerRef controller);
/*
 * Offers a message of the host's top-level window to the engine and to the
 * window-message handlers its plugins registered, before the host handles it.
 * True when one of them handled it; *result then holds the message's result.
 * window is the native window handle (HWND on Windows).
 */
TIXO_ENGINE_EXPORT bool TixoEngineViewControllerHandleTopLevelWindowMessage(
    TixoEngineViewControllerRef controller, void* window, uint32_t message, uintptr_t first, intptr_t second,
    intptr_t* result);
/* Makes the view produce a frame even when the application schedules none. */
TIXO_ENGINE_EXPORT void TixoEngineViewControllerForceRedraw(TixoEngineViewControllerRef controller);

/* The view's native window (HWND on Windows), for the host to embed. */
TIXO_ENGINE_EXPORT void* TixoEngineViewGetNativeWindow(TixoEngineViewRef view);

/* ---- Engine ---- */

typedef void (*TixoEngineFrameCallback)(void* user_data);
/* Runs callback once, after the next frame the engine's view has drawn. A
   second call replaces a callback that has not run yet. */
TIXO_ENGINE_EXPORT void TixoEngineSetNextFrameCallback(TixoEngineRef engine, TixoEngineFrameCallback callback,
                                                       void* user_data);
/* Makes the application pick up changed system fonts. */
TIXO_ENGINE_EXPORT void TixoEngineReloadSystemFonts(TixoEngineRef engine);
/* The registrar of a plugin name, made on the first request: asking for it
   registers the name, and the application sees the service as offered. */
TIXO_ENGINE_EXPORT TixoEnginePluginRegistrarRef TixoEngineGetPluginRegistrar(TixoEngineRef engine,
                                                                             const char* plugin_name);
/* The platform end of the engine's messages (the host's and the plugins'). */
TIXO_ENGINE_EXPORT TixoEngineMessengerRef TixoEngineGetMessenger(TixoEngineRef engine);

/* ---- Method channels with the standard method codec ---- */

/*
 * A channel may outlive its engine: once the engine has shut down, invoking
 * on it sends nothing (a reply callback gets no answer) and handler changes
 * are ignored.
 */
TIXO_ENGINE_EXPORT TixoEngineMethodChannelRef TixoEngineMethodChannelCreate(TixoEngineMessengerRef messenger,
                                                                            const char* name);
/* Frees the channel object; a handler it set stays until replaced or until
   the engine shuts down. */
TIXO_ENGINE_EXPORT void TixoEngineMethodChannelDestroy(TixoEngineMethodChannelRef channel);

/*
 * Called for each method call the application makes on the channel. arguments
 * is the encoded arguments value (never NULL; a null value is one byte). The
 * handler answers through result exactly once, now or later.
 */
typedef void (*TixoEngineMethodCallHandler)(TixoEngineMethodResultRef result, const char* method,
                                            const uint8_t* arguments, size_t arguments_size, void* user_data);
/* A NULL handler removes it; calls are then answered "not implemented". */
TIXO_ENGINE_EXPORT void TixoEngineMethodChannelSetMethodCallHandler(TixoEngineMethodChannelRef channel,
                                                                    TixoEngineMethodCallHandler handler,
                                                                    void* user_data);

/* envelope: the reply envelope of the standard method codec; NULL (size 0)
   when there is no answer ("not implemented", no handler, engine gone). */
typedef void (*TixoEngineReplyCallback)(const uint8_t* envelope, size_t envelope_size, void* user_data);
/*
 * Invokes method with the encoded arguments value (NULL: null arguments). With
 * a NULL reply callback the answer is not read. Arguments that are not one
 * well-formed value send nothing; the reply callback then gets no answer.
 */
TIXO_ENGINE_EXPORT void TixoEngineMethodChannelInvokeMethod(TixoEngineMethodChannelRef channel,
                                                            const char* method, const uint8_t* arguments,
                                                            size_t arguments_size,
                                                            TixoEngineReplyCallback reply, void* user_data);

/* The answers to a method call; each frees the result. value: the encoded
   result value, NULL for null; a malformed value answers the error
   "invalid_value". message may be NULL. */
TIXO_ENGINE_EXPORT void TixoEngineMethodResultSuccess(TixoEngineMethodResultRef result, const uint8_t* value,
                                                      size_t value_size);
TIXO_ENGINE_EXPORT void TixoEngineMethodResultError(TixoEngineMethodResultRef result, const char* code,
                                                    const char* message);
TIXO_ENGINE_EXPORT void TixoEngineMethodResultNotImplemented(TixoEngineMethodResultRef result);

/* ---- The multi-window plugin ---- */

TIXO_ENGINE_EXPORT void TixoEngineMultiWindowRegisterWithRegistrar(TixoEnginePluginRegistrarRef registrar);
/* Called with the (borrowed) view controller of each sub window the plugin
   creates, before that window's application code starts. NULL removes it. */
typedef void (*TixoEngineWindowCreatedCallback)(TixoEngineViewControllerRef controller);
TIXO_ENGINE_EXPORT void TixoEngineMultiWindowSetWindowCreatedCallback(
    TixoEngineWindowCreatedCallback callback);

/* ---- Display and output ---- */

/* The effective DPI of the monitor nearest to the point (screen coordinates,
   physical pixels); 96 means no scaling. */
TIXO_ENGINE_EXPORT double TixoEngineGetDpiForMonitorNearest(int x, int y);
/* For a host that reopened its standard streams (a console attached late):
   the engine's and the plugins' output then reaches the new streams. */
TIXO_ENGINE_EXPORT void TixoEngineResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif

#endif /* TIXO_ENGINE_HOST_API_H_ */
