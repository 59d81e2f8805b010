/*
 * Closes the watched window when a WM_DELETE_WINDOW client message for it arrives over X11.
 * watch() checks the platform, looks up two atoms and installs the object as an application-wide
 * native event filter. The filter compares incoming events with those atoms and the window's id; a
 * match queues a close() and goes no further. In a build without xcb, watch() returns null and the
 * filter lets everything pass.
 */
#include "runner/linux/close_requests.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#ifdef TIXO_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace tixo::runner {

namespace {

#ifdef TIXO_HAVE_XCB
xcb_connection_t* xcbConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

std::uint32_t internAtom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
  // Waits for the server's answer, so each name costs a round trip. The reply is heap memory that
  // the caller of xcb must free; a null reply becomes XCB_ATOM_NONE, on which watch() gives up.
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const std::uint32_t atom = reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}
#endif

}  // namespace

std::unique_ptr<CloseRequests> CloseRequests::watch(QWidget* window) {
#ifdef TIXO_HAVE_XCB
  if (!window || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  xcb_connection_t* connection = xcbConnection();
  if (!connection) return nullptr;
  const std::uint32_t protocols = internAtom(connection, "WM_PROTOCOLS");
  const std::uint32_t deleteWindow = internAtom(connection, "WM_DELETE_WINDOW");
  if (protocols == std::uint32_t(XCB_ATOM_NONE) || deleteWindow == std::uint32_t(XCB_ATOM_NONE))
    return nullptr;
  std::unique_ptr<CloseRequests> watcher(new CloseRequests(window, protocols, deleteWindow));
  // Installing does not hand over ownership: the filter works only as long as the caller keeps the
  // returned pointer.
  QCoreApplication::instance()->installNativeEventFilter(watcher.get());
  return watcher;
#else
  Q_UNUSED(window);
  return nullptr;
#endif
}

CloseRequests::CloseRequests(QWidget* window, std::uint32_t protocols, std::uint32_t deleteWindow)
    : window_(window), protocols_(protocols), deleteWindow_(deleteWindow) {}

CloseRequests::~CloseRequests() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool CloseRequests::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) {
  Q_UNUSED(result);
#ifdef TIXO_HAVE_XCB
  // internalWinId() is 0 until a native window exists and, unlike winId(), does not create one.
  if (eventType != "xcb_generic_event_t" || !window_ || !window_->internalWinId()) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit marks an event sent by another client, as close requests from a window manager
  // are. Masked off, 0xA1 becomes 0x21, which is 33, XCB_CLIENT_MESSAGE.
  if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
  const auto* request = reinterpret_cast<const xcb_client_message_event_t*>(event);
  if (request->format != 32 || request->type != protocols_ || request->data.data32[0] != deleteWindow_ ||
      request->window != xcb_window_t(window_->internalWinId()))
    return false;
  // Closed from the event loop, as the program closes it: Qt's own path
  // would drop the request while a modal dialog stands over the window.
  QMetaObject::invokeMethod(
      window_.data(),
      [window = window_] {
        if (window) window->close();
      },
      Qt::QueuedConnection);
  // Taken here, so that Qt does not act on the same request as well.
  return true;
#else
  Q_UNUSED(eventType);
  Q_UNUSED(message);
  return false;
#endif
}

}  // namespace tixo::runner
