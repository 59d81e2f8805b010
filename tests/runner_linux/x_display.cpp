/*
 * Starts a private Xvfb server and acts on its windows through one xcb connection. The constructor
 * learns the display number from the server's output, connects and keeps the root window, from
 * which windows are found by title; the ids found are then passed to the calls that measure,
 * resize, close or read a window. Apart from the title search, these calls use the connection
 * unchecked, so ok() has to be true first. Replies from xcb are allocated with malloc and are
 * freed here after use.
 */
#include "x_display.h"

#include "support/wait.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace runner_linux_test {

XDisplay::XDisplay() {
  // -displayfd 1: the server picks a free display and writes its number on
  // its standard output once it accepts clients.
  server_.setProgram(QStringLiteral(TIXO_XVFB));
  // The depth of 24 matters to pixelsOf, which reads no other.
  server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
  server_.start();
  QByteArray number;
  // The number may arrive in pieces, so output is collected up to the newline. A server that exits
  // early ends the wait too.
  tixo::test::waitUntil([&] {
    number += server_.readAllStandardOutput();
    return number.contains('\n') || server_.state() == QProcess::NotRunning;
  });
  if (!number.contains('\n')) return;
  name_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
  xcb_connection_t* connection = xcb_connect(name_.toLatin1().constData(), nullptr);
  // xcb_connect returns an object even when it fails, and that object still has to be
  // disconnected. connection_ stays null, so ok() reports false.
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return;
  }
  connection_ = connection;
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XDisplay::~XDisplay() {
  if (connection_) xcb_disconnect(connection_);
  if (server_.state() != QProcess::NotRunning) {
    // The server gets five seconds to end by itself before it is killed.
    server_.terminate();
    if (!server_.waitForFinished(5000)) {
      server_.kill();
      server_.waitForFinished(5000);
    }
  }
}

std::uint32_t XDisplay::atom(const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name), nullptr);
  const std::uint32_t value = reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
  std::free(reply);
  return value;
}

std::optional<std::uint32_t> XDisplay::windowTitled(const QString& title) {
  if (!connection_) return std::nullopt;
  // Only direct children of the root are searched. That is enough without a window manager, since
  // nothing wraps the windows in frames.
  xcb_query_tree_reply_t* tree =
      xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
  if (!tree) return std::nullopt;
  std::optional<std::uint32_t> found;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, children[i]), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable) continue;
    // The length counts units of four bytes, so at most 1024 bytes of a title are read.
    xcb_get_property_reply_t* name = xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr);
    if (name) {
      const QString text = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name)),
                                             xcb_get_property_value_length(name));
      if (text == title) found = children[i];
    }
    std::free(name);
  }
  std::free(tree);
  return found;
}

QSize XDisplay::sizeOf(std::uint32_t window) {
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
  const QSize size = geometry ? QSize(geometry->width, geometry->height) : QSize();
  std::free(geometry);
  return size;
}

void XDisplay::requestClose(std::uint32_t window) {
  xcb_client_message_event_t event;
  std::memset(&event, 0, sizeof event);
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = atom("WM_PROTOCOLS");
  event.data.data32[0] = atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server delivers the event to the client that created the window.
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  xcb_flush(connection_);
}

void XDisplay::resize(std::uint32_t window, QSize size) {
  const std::uint32_t values[] = {std::uint32_t(size.width()), std::uint32_t(size.height())};
  xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
  // No reply is awaited, so the flush is what sends the request. The new size may not be in force
  // on return; callers poll sizeOf.
  xcb_flush(connection_);
}

QImage XDisplay::pixelsOf(std::uint32_t window) {
  const QSize size = sizeOf(window);
  if (size.isEmpty()) return {};
  // The X server refuses this for a window that is unmapped or reaches beyond the screen, and the
  // result is then an empty picture.
  xcb_get_image_reply_t* image =
      xcb_get_image_reply(connection_,
                          xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                        std::uint16_t(size.width()), std::uint16_t(size.height()), ~0u),
                          nullptr);
  if (!image) return {};
  // A 24-bit screen keeps 32 bits a pixel, blue first.
  QImage out;
  if (image->depth == 24 && xcb_get_image_data_length(image) >= size.width() * size.height() * 4) {
    out =
        QImage(xcb_get_image_data(image), size.width(), size.height(), size.width() * 4, QImage::Format_RGB32)
            .copy();
  }
  std::free(image);
  return out;
}

}  // namespace runner_linux_test
