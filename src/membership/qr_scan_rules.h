#pragma once
// What a scanned or picked QR text points to.
//
// A text is looked at only when it holds "invitation", "login" or
// "signature" (case-sensitive); "invitation" wins over "login", both over
// "signature". An invitation or login code is used only when it is an https
// link to one of this service's own addresses (the invitation web address or
// the API server, which issues the QR-login links) with a last path segment:
// that segment, percent-decoded, is the request id, and an empty one makes
// the code unusable. A signature code is recognised and left alone.

#include <QString>

#include <optional>

namespace tixo::membership::qr_scan {

enum class CodeKind { none, invitation, login, signature };

// The word test; none for a text without any of the three words.
CodeKind wordKind(const QString& text);

struct ScanTarget {
  CodeKind kind = CodeKind::none;
  QString requestId;  // empty for signature codes
};

// The usable target of a text, or nullopt (wrong words, not a link of this
// service, no id).
std::optional<ScanTarget> readCode(const QString& text);

// Whether the link's scheme is https and its host and port are those of the
// invitation web address or the API server (port 443 when a link names none).
bool isServiceLink(const QString& text);

}  // namespace tixo::membership::qr_scan
