#include "families/callers.h"

#include "families/sauth.h"
#include "wire/bounded_json.h"

#include <QHash>
#include <QSet>
#include <QUrlQuery>

#include <limits>
#include <optional>
#include <string>

namespace tixo::service::callers {

namespace {

enum class Kind { open, signedIn };

struct Line {
  const char* path;  // "/getuser"; a path ending in "*" covers every path it begins
  Kind kind;
  // Signed-in calls: the fields that must name the caller when they name
  // anyone; nullptr for kDefaultActorFields.
  const char* actors = nullptr;
};

// Every route of the service, once. A route without a line here still needs
// a live credential and is checked against kDefaultActorFields; the tests
// hold that every served route has its line.
constexpr Line kLines[] = {
    // --- public: nobody is signed in yet, or the page is for everyone ---
    {"/status", Kind::open},
    {"/localservice/status", Kind::open},
    {"/api/role/list", Kind::open},
    {"/loginuser", Kind::open},
    {"/reguser", Kind::open},
    {"/passreset", Kind::open},
    {"/sendmail", Kind::open},
    {"/sendmailck", Kind::open},
    {"/ckmailcode", Kind::open},
    {"/ckinvitecode", Kind::open},  // the invite code's sign-in of a signed-out desktop
    {"/api/sauth/credential", Kind::open},
    {"/api/sauth/request", Kind::open},     // the signed-out desktop's QR request ...
    {"/api/sauth/result", Kind::open},      // ... polled with its own poll secret
    {"/api/sauth/cancel", Kind::open},      // ... and ended with it
    {"/api/oauth/kakaocheck", Kind::open},  // the social sign-ins of the phones
    {"/api/oauth/navercheck", Kind::open},
    {"/api/oauth/googlecheck", Kind::open},
    {"/kyc/start", Kind::open},  // the identity check, before the sign-up
    {"/kyc/verify", Kind::open},
    {"/guardian/start", Kind::open},  // a guardian's check during her sign-up
    {"/guardian/verify", Kind::open},
    {"/gateway/iamport.js", Kind::open},  // the identity gateway's pages
    {"/gateway/certify", Kind::open},
    {"/bbs/content.php", Kind::open},      // terms and privacy
    {"/demo-school/*", Kind::open},        // the school's own web site
    {"/v1/chat/completions", Kind::open},  // an outside service's stand-in, with a key of its own

    // --- signed in ---
    {"/set_deviceinformation", Kind::signedIn, "sendercode usercode"},
    {"/api/sauth/revoke", Kind::signedIn},
    {"/api/sauth/status", Kind::signedIn},
    {"/api/sauth/approve", Kind::signedIn, "usercode"},
    {"/deluser", Kind::signedIn, "usercode"},
    {"/kyc/setusercode", Kind::signedIn, "usercode"},  // links the caller's own identity check
    {"/getuser", Kind::signedIn},
    {"/getuserbygroupcode", Kind::signedIn},
    {"/getgroupuserGzip", Kind::signedIn, "usercode"},
    {"/getgroupuserbulkGzip", Kind::signedIn, "usercode"},
    {"/getgroupusertempGzip", Kind::signedIn, "usercode"},
    {"/updateuserinformation", Kind::signedIn},   // the editor, inside "userinfo", is the handler's
    {"/updateuserinformations", Kind::signedIn},  // ... inside each entry's
    {"/resetusers", Kind::signedIn},
    {"/recordtemporaryusers", Kind::signedIn},
    {"/setuserblock", Kind::signedIn, "usercode"},
    {"/updaterelationusers", Kind::signedIn, "usercode"},
    {"/getgroup2Gzip", Kind::signedIn, "usercode"},
    {"/searchgroup", Kind::signedIn},
    {"/setinvitecode", Kind::signedIn},                 // lists: each entry's invitercode is
    {"/setinvitecodeforrelationuser", Kind::signedIn},  // the handler's
    {"/getinvitationsforuser", Kind::signedIn, "usercode"},
    {"/api/invitation/request", Kind::signedIn, "invitercode"},
    {"/api/invitation/getinvitations", Kind::signedIn, "usercode"},
    {"/api/invitation/setstatus", Kind::signedIn},
    {"/api/invitation/getinvitation", Kind::signedIn},
    {"/api/invitation/accept", Kind::signedIn, "usercode"},
    {"/api/role/assign", Kind::signedIn, "grant_by"},
    {"/api/role/revoke", Kind::signedIn, "revoke_by"},
    {"/api/group/create", Kind::signedIn, "adminusercode"},
    {"/api/group/update/*", Kind::signedIn},
    {"/getemotion", Kind::signedIn, "usercode"},
    {"/setemotion", Kind::signedIn, "usercode"},
    {"/get_meal_articles_v2", Kind::signedIn, "sendercode usercode"},
    {"/set_meal_article", Kind::signedIn, "editor usercode"},
    {"/get_timetables", Kind::signedIn, "sendercode usercode"},
    {"/get_teachertimetables", Kind::signedIn, "sendercode usercode"},
    {"/webextract", Kind::signedIn, "usercode"},
    {"/pdfextract", Kind::signedIn, "usercode"},
    {"/getchatschedule2Gzip", Kind::signedIn, "sendercode usercode"},
    {"/getschedule", Kind::signedIn, "sendercode"},
    {"/setschedule", Kind::signedIn, "sendercode usercode"},
    {"/updateschedule", Kind::signedIn, "sendercode"},
    {"/upload_multiple_content", Kind::signedIn, ""},
    {"/upload_content", Kind::signedIn, ""},
    {"/getimage", Kind::signedIn, ""},
    {"/getfile", Kind::signedIn, ""},
    {"/getroom3Gzip", Kind::signedIn, "usercode"},
    {"/getprivateroom", Kind::signedIn, ""},  // usercode: also the support user's notice rooms
    {"/getroombyroomcode", Kind::signedIn, "usercode"},
    {"/makechatroom", Kind::signedIn, ""},
    {"/makechatroom2", Kind::signedIn, ""},
    {"/updateroominfo", Kind::signedIn, ""},             // its "editor" is inside "roominfo"
    {"/updateuserroominformation", Kind::signedIn, ""},  // each change's "editor"
    {"/getupdatedpublicrooms", Kind::signedIn, ""},
    {"/getuserroomallgroup", Kind::signedIn, ""},
    {"/getcodelistofroommember", Kind::signedIn, "usercode"},
    {"/setchatlastread", Kind::signedIn, "usercode"},
    {"/getlastreadsfromroomcode", Kind::signedIn, ""},  // usercode: whose marks
    {"/getroomgroup", Kind::signedIn, ""},
    {"/getroomourgroup", Kind::signedIn, ""},
    {"/getboxbycode", Kind::signedIn, ""},  // usercode: the box's owner
    {"/getboxGzip", Kind::signedIn, "usercode"},
    {"/getpublicboxGzip", Kind::signedIn, "usercode"},
    {"/getreceivedboxesGzip", Kind::signedIn, "usercode"},
    {"/getboxresponsesGzip", Kind::signedIn, "sendercode"},  // usercode: the box's owner
    {"/savebox", Kind::signedIn, "usercode"},
    {"/setboxmessage", Kind::signedIn, "usercode"},
    {"/setboxresponse", Kind::signedIn, ""},          // usercode: the answer's author
    {"/updatebox", Kind::signedIn, ""},               // each entry's "editor"
    {"/updateuserboxresponses", Kind::signedIn, ""},  // each entry's "editor"
    {"/getchat2Gzip", Kind::signedIn, "usercode"},
    {"/setchatonly", Kind::signedIn, ""},  // usercode: also the support user's notices
    {"/getarticles", Kind::signedIn, "sendercode"},
    {"/setchatarticle", Kind::signedIn, "usercode"},
    {"/api/edr/*", Kind::signedIn, "usercode"},
    {"/api/edr/removeedruser", Kind::signedIn, "editor"},            // usercode: the member removed
    {"/api/edr/createedractivitycontent/bulk", Kind::signedIn, ""},  // each note's "writerusercode"
    {"/pdfpagestoimages", Kind::signedIn, "usercode"},
};

bool covers(const char* line, QByteArrayView path) {
  const QByteArrayView pattern(line);
  if (pattern.endsWith('*')) return path.startsWith(pattern.chopped(1));
  return path == pattern;
}

// The exact line wins over a prefix, a longer prefix over a shorter one.
const Line* lineOf(QByteArrayView path) {
  const Line* best = nullptr;
  qsizetype bestLength = -1;
  for (const Line& line : kLines) {
    if (!covers(line.path, path)) continue;
    const qsizetype length = QByteArrayView(line.path).endsWith('*') ? qsizetype(qstrlen(line.path)) - 1
                                                                     : std::numeric_limits<qsizetype>::max();
    if (length > bestLength) {
      best = &line;
      bestLength = length;
    }
  }
  return best;
}

void refuse(server::HttpExchange& exchange, int status, const char* error, const char* reason,
            const QString& field = {}) {
  Json body{{"error", error}, {"reason", reason}};
  if (!field.isEmpty()) body["field"] = field.toStdString();
  respondJson(exchange, body, status);
}

// One actor field as the request names it: how often, and the value of the
// last (its text form; nothing for null, a text "null" or an empty text).
struct Named {
  int times = 0;
  std::optional<QString> value;
  bool malformed = false;  // an object or a list where a user code belongs
};

QString scalarText(const Json& value, bool* malformed) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (value.is_number_integer()) return QString::number(value.get<qint64>());
  if (value.is_number_unsigned()) return QString::number(value.get<quint64>());
  if (value.is_null()) return QString();
  *malformed = true;
  return QString();
}

// Reads the top-level members of a JSON body that name actors, without
// building the rest of the value: a SAX pass that keeps only those members.
class ActorScan : public nlohmann::json_sax<Json> {
 public:
  explicit ActorScan(const QSet<QByteArray>& fields, QHash<QByteArray, Named>& out)
      : fields_(fields), out_(out) {}

  bool null() override { return scalar(Json()); }
  bool boolean(bool v) override { return scalar(Json(v)); }
  bool number_integer(number_integer_t v) override { return scalar(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return scalar(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return scalar(Json(v)); }
  bool string(string_t& v) override { return scalar(Json(v)); }
  bool binary(binary_t&) override { return scalar(Json()); }
  bool start_object(std::size_t) override { return open(); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    if (depth_ == 1) {
      const QByteArray name = QByteArray::fromStdString(k);
      current_ = fields_.contains(name) ? std::optional<QByteArray>(name) : std::nullopt;
      if (current_) ++out_[*current_].times;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool scalar(const Json& value) {
    if (depth_ == 1 && current_) {
      Named& named = out_[*current_];
      bool malformed = false;
      const QString text = scalarText(value, &malformed);
      named.malformed = named.malformed || malformed;
      named.value = text.isEmpty() || text == QLatin1String("null") ? std::nullopt : std::optional(text);
      current_.reset();
    }
    return true;
  }
  bool open() {
    if (depth_ == 1 && current_) {
      out_[*current_].malformed = true;
      current_.reset();
    }
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  const QSet<QByteArray>& fields_;
  QHash<QByteArray, Named>& out_;
  int depth_ = 0;
  std::optional<QByteArray> current_;
};

bool looksJson(const QByteArray& text) {
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    return c == '{' || c == '[';
  }
  return false;
}

// What the request names in each actor field: the query's fields, then the
// body's (urlencoded or JSON, gzip-unpacked).
QHash<QByteArray, Named> namedActors(const server::HttpRequest& request, const QSet<QByteArray>& fields) {
  QHash<QByteArray, Named> out;
  const auto note = [&out](const QByteArray& name, const QString& value) {
    Named& named = out[name];
    ++named.times;
    named.value = value.isEmpty() || value == QLatin1String("null") ? std::nullopt : std::optional(value);
  };
  const QUrlQuery query(QString::fromUtf8(request.query));
  for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
    const QByteArray key = name.toUtf8();
    if (fields.contains(key)) note(key, value);
  }
  if (!request.fitsWhole() || request.bodySize == 0) return out;
  const std::optional<QByteArray> text = wire::bodyText(request);
  if (!text) return out;
  if (looksJson(*text)) {
    ActorScan scan(fields, out);
    Json::sax_parse(text->constBegin(), text->constEnd(), &scan);
    return out;
  }
  for (const auto& [name, value] : request.form().fields()) {
    const QByteArray key = name.toUtf8();
    if (fields.contains(key)) note(key, value);
  }
  return out;
}

QSet<QByteArray> fieldSet(const char* actors) {
  QSet<QByteArray> set;
  for (const QByteArray& field : QByteArray(actors).split(' '))
    if (!field.isEmpty()) set.insert(field);
  return set;
}

class Gate {
 public:
  explicit Gate(StateStore& store) : store_(store) {}

  bool operator()(server::HttpExchange& exchange) const {
    server::HttpRequest& request = exchange.request();
    request.caller = 0;
    const Line* line = lineOf(request.path);
    const sauth::CredentialOwner owner = sauth::ownerOf(store_, sauth::bearerOf(request));
    if (line && line->kind == Kind::open) {
      // A public call answers everybody; a credential that holds still says
      // who asks (the calls that act for a signed-in user when one is).
      if (owner.live()) request.caller = owner.usercode;
      return true;
    }
    if (!owner.live()) {
      refuse(exchange, 401, "unauthorized", sauth::stateName(owner.state));
      return false;
    }
    request.caller = owner.usercode;
    const QSet<QByteArray> fields = fieldSet(line && line->actors ? line->actors : kDefaultActorFields);
    const QString self = QString::number(owner.usercode);
    const QHash<QByteArray, Named> named = namedActors(request, fields);
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
      const QString field = QString::fromLatin1(it.key());
      if (it->times > 1) {
        refuse(exchange, 400, "bad_request", "repeated", field);
        return false;
      }
      if (it->malformed || (it->value && it->value->trimmed() != self)) {
        refuse(exchange, 403, "forbidden", "actor", field);
        return false;
      }
    }
    return true;
  }

 private:
  StateStore& store_;
};

}  // namespace

void install(ServiceContext& context) { context.router.setGate(Gate(context.store)); }

RouteAccess accessOf(QByteArrayView method, QByteArrayView path) {
  Q_UNUSED(method);
  const Line* line = lineOf(path);
  RouteAccess access;
  access.listed = line != nullptr;
  access.isPublic = line && line->kind == Kind::open;
  if (!access.isPublic)
    access.actorFields = QByteArray(line && line->actors ? line->actors : kDefaultActorFields);
  return access;
}

void refuseUnauthorized(server::HttpExchange& exchange, const char* reason) {
  refuse(exchange, 401, "unauthorized", reason);
}

void refuseForbidden(server::HttpExchange& exchange, const char* reason) {
  refuse(exchange, 403, "forbidden", reason);
}

}  // namespace tixo::service::callers
