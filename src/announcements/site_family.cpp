/*
 * Decides which known kind of school site a group's home page belongs to, and from that where its
 * boards are and how to read them. The table of families is parsed once into SiteFamily values;
 * recognise matches a home page against their patterns, and boardsOf uses the family and the
 * captured groups to build the board addresses. A home page that matches no family yields no
 * boards at all. Results point into the list of families, so that list must outlive them.
 */
#include "announcements/site_family.h"

#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/url_helpers.h"

#include <QFile>

namespace tixo::announcements {

namespace {

constexpr char kTablePath[] = ":/school_sites/site_families.json";

// A missing key and a value that is not a string both give an empty text, which the rest of the
// code reads as "not set".
QString textOf(JsonView map, std::string_view key) {
  const JsonView value = map[key];
  return value.isString() ? value.string().trimmed() : QString();
}

RowSelectors rowSelectorsOf(JsonView map) {
  RowSelectors out;
  if (!map.isMap()) return out;
  out.row = textOf(map, "row");
  out.title = textOf(map, "title");
  out.date = textOf(map, "date");
  out.writer = textOf(map, "writer");
  const JsonView link = map["link"];
  // A link rule counts only with a selector. Otherwise out.link stays unset and the board's rows
  // carry no address.
  if (link.isMap() && !textOf(link, "selector").isEmpty()) {
    LinkRule rule;
    rule.selector = textOf(link, "selector");
    // The attribute is replaced only by a text that is not empty; without one, the default from
    // LinkRule stands.
    if (const QString attribute = textOf(link, "attribute"); !attribute.isEmpty()) rule.attribute = attribute;
    rule.pattern = textOf(link, "pattern");
    rule.linkTemplate = textOf(link, "template");
    out.link = rule;
  }
  return out;
}

std::optional<SiteFamily> familyOf(JsonView entry) {
  if (!entry.isMap()) return std::nullopt;
  SiteFamily family;
  family.name = textOf(entry, "name");
  for (JsonView pattern : entry["homepage"].items()) {
    if (!pattern.isString()) continue;
    QRegularExpression re(pattern.string(), QRegularExpression::CaseInsensitiveOption);
    // A pattern that does not compile is reported and left out, while the family's other patterns
    // still count. If none remains, the family is refused below.
    if (!re.isValid()) {
      tixoDebugPrint(QStringLiteral("site family ") + family.name + QStringLiteral(": pattern refused: ") +
                     re.errorString());
      continue;
    }
    family.homepagePatterns << re;
  }
  const JsonView boards = entry["boards"];
  family.noticePath = textOf(boards, "notice");
  family.newsletterPath = textOf(boards, "newsletter");
  family.calendarPath = textOf(boards, "calendar");
  family.list = rowSelectorsOf(entry["list"]);
  family.calendar = rowSelectorsOf(entry["calendar"]);
  const JsonView detail = entry["detail"];
  family.detail.title = textOf(detail, "title");
  family.detail.date = textOf(detail, "date");
  family.detail.writer = textOf(detail, "writer");
  family.detail.body = textOf(detail, "body");
  family.detail.attachments = textOf(detail, "attachments");
  // A family needs a name, a way to be recognised and a way to find rows. Other blanks are
  // allowed: an empty board path, for instance, only means that no address is built from it.
  if (family.name.isEmpty() || family.homepagePatterns.isEmpty() || family.list.row.isEmpty()) {
    return std::nullopt;
  }
  return family;
}

// {1}, {2}, ... of a path or template filled with the groups.
QString filled(QString text, const QStringList& groups) {
  // Group 0 is the whole match, so {0} stands for the full text matched. With the groups "…" and
  // "abc", "/{1}/list" becomes "/abc/list"; a number without a group stays as written.
  for (qsizetype i = groups.size() - 1; i >= 0; --i) {
    text.replace(QLatin1Char('{') + QString::number(i) + QLatin1Char('}'), groups.at(i));
  }
  return text;
}

}  // namespace

QList<SiteFamily> parseSiteFamilies(const QByteArray& json) {
  QList<SiteFamily> out;
  const JsonDocument doc = JsonDocument::parse(json);
  if (!doc.ok()) return out;
  for (JsonView entry : doc.root()["families"].items()) {
    // One refused entry does not spoil the others, whereas JSON that cannot be parsed gives an
    // empty list.
    if (std::optional<SiteFamily> family = familyOf(entry)) out << *std::move(family);
  }
  return out;
}

const QList<SiteFamily>& siteFamilies() {
  // The table is read on the first call and kept until the process ends, so pointers to its
  // families stay valid. An empty list from a failed open is kept as well and not tried again.
  static const QList<SiteFamily> families = [] {
    QFile file(QString::fromLatin1(kTablePath));
    if (!file.open(QIODevice::ReadOnly)) {
      tixoDebugPrint(QStringLiteral("site families: the table is missing"));
      return QList<SiteFamily>{};
    }
    return parseSiteFamilies(file.readAll());
  }();
  return families;
}

bool isWebAddress(const QString& text) {
  const QString trimmed = text.trimmed();
  if (!foundation::lib_veko_data_web::isCompletedUrl(trimmed)) return false;
  const QUrl url(trimmed, QUrl::StrictMode);
  return url.isValid() && !url.host().isEmpty();
}

// The first family that matches wins, so the order of the table matters where patterns overlap.
// The result holds a pointer into the given list, so a temporary list must not be passed.
std::optional<RecognisedSite> recognise(const QString& homepage, const QList<SiteFamily>& families) {
  const QString address = homepage.trimmed();
  if (!isWebAddress(address)) return std::nullopt;
  for (const SiteFamily& family : families) {
    for (const QRegularExpression& pattern : family.homepagePatterns) {
      const QRegularExpressionMatch match = pattern.match(address);
      // The match has to cover the whole address: one that covers the first 20 of 24 characters is
      // refused. A pattern must therefore allow for a closing slash itself.
      if (match.hasMatch() && match.capturedStart() == 0 && match.capturedLength() == address.size()) {
        return RecognisedSite{&family, match.capturedTexts()};
      }
    }
  }
  return std::nullopt;
}

std::optional<QUrl> resolvePath(const QString& homepage, const QString& path, const QStringList& groups) {
  if (path.isEmpty() || !isWebAddress(homepage)) return std::nullopt;
  QUrl base(homepage.trimmed());
  // The home page is the site's folder: its own pages lie below it.
  QString basePath = base.path();
  // Without the closing slash, resolving would replace the last part of the path: "list" against
  // "/school" gives "/list", against "/school/" it gives "/school/list". A path that starts with a
  // slash still counts from the site's root.
  if (!basePath.endsWith(QLatin1Char('/'))) base.setPath(basePath + QLatin1Char('/'));
  base.setQuery(QString());
  base.setFragment(QString());
  const QUrl resolved = base.resolved(QUrl(filled(path, groups)));
  if (!resolved.isValid() || !isWebAddress(resolved.toString())) return std::nullopt;
  return resolved;
}

// Returns a reference to a member, so it is good only as long as this GroupBoards lives.
const std::optional<QUrl>& GroupBoards::addressOf(Board board) const {
  switch (board) {
    case Board::notice:
      return notice;
    case Board::newsletter:
      return newsletter;
    case Board::calendar:
      return calendar;
  }
  return calendar;
}

GroupBoards boardsOf(const GroupMain& group, const QList<SiteFamily>& families) {
  GroupBoards out;
  const QString homepage = group.groupHomePage.value_or(QString()).trimmed();
  const QString noticeUrl = group.groupNoticeUrl.value_or(QString()).trimmed();
  const QString newsletterUrl = group.groupNewsletterUrl.value_or(QString()).trimmed();
  const std::optional<RecognisedSite> site = recognise(homepage, families);
  // Addresses of the group's own are not used either when the site is unknown, since without a
  // family there are no selectors to read them with.
  if (!site) return out;
  const SiteFamily* family = site->family;
  out.family = family;
  // An address set on the group goes before the one built from the table; a text that is no web
  // address falls back to the table. The calendar has no such setting and comes from the table
  // alone.
  out.notice = isWebAddress(noticeUrl) ? std::optional<QUrl>(QUrl(noticeUrl))
                                       : resolvePath(homepage, family->noticePath, site->groups);
  out.newsletter = isWebAddress(newsletterUrl) ? std::optional<QUrl>(QUrl(newsletterUrl))
                                               : resolvePath(homepage, family->newsletterPath, site->groups);
  out.calendar = resolvePath(homepage, family->calendarPath, site->groups);
  return out;
}

bool showsWriter(const GroupMain& group) {
  const tixo::Json& properties = group.announcement_properties;
  if (!properties.is_object()) return false;
  const auto it = properties.find("show_writer");
  // The order of the tests matters: the value is read as a bool only once it is known to be one. A
  // missing key, the text "true" or the number 1 all count as false.
  return it != properties.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace tixo::announcements
