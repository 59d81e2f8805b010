#pragma once
// School web-site families: how the announcements find a school's notice,
// home-letter and academic-calendar boards and read them.
//
// A family is data (assets/school_sites/site_families.json, embedded as
// :/school_sites/site_families.json), not code: the patterns that recognise
// its home pages, the three boards' paths, and the CSS selectors of a list's
// rows (title, date, writer, link), of the calendar's rows and of a detail
// page (title, date, writer, body, attachments). A further family is a
// further entry of that file.
//
// Everything here is plain values and pure functions; the parsed table may
// be read from any thread.

#include "models/model_group.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <optional>

namespace tixo::announcements {

// The three lists under "학교 소식", in their tab order.
enum class Board { notice, newsletter, calendar };

// How a row's link is found: the attribute of the element the selector
// names; with a pattern, its groups fill {1}, {2}, ... of the template (a
// page that opens its posts from a script call names the post that way).
struct LinkRule {
  QString selector;
  QString attribute = QStringLiteral("href");
  QString pattern;
  QString linkTemplate;
};

// Selectors of a board's rows. Fields are read below each row; an empty
// selector reads nothing.
struct RowSelectors {
  QString row;
  QString title;
  QString date;
  QString writer;
  std::optional<LinkRule> link;
};

struct DetailSelectors {
  QString title;
  QString date;
  QString writer;
  QString body;
  QString attachments;
};

struct SiteFamily {
  QString name;
  QList<QRegularExpression> homepagePatterns;
  QString noticePath;
  QString newsletterPath;
  QString calendarPath;
  RowSelectors list;
  RowSelectors calendar;
  DetailSelectors detail;

  // The row selectors of a board (the calendar has its own).
  const RowSelectors& rowsOf(Board board) const { return board == Board::calendar ? calendar : list; }
};

// The families of the embedded table, read once.
const QList<SiteFamily>& siteFamilies();
// The families of a table's JSON text; entries that lack a name, a pattern
// that compiles or a list row selector are left out. Empty for a text that
// is not such a table.
QList<SiteFamily> parseSiteFamilies(const QByteArray& json);

// A home page a family recognises: the family and the pattern's groups
// ({0} is the whole address).
struct RecognisedSite {
  const SiteFamily* family = nullptr;
  QStringList groups;
};
std::optional<RecognisedSite> recognise(const QString& homepage, const QList<SiteFamily>& families);

// A path of the family resolved against the home page taken as a folder,
// {n} filled with the pattern's groups. Nothing unless the result is an http
// or https address.
std::optional<QUrl> resolvePath(const QString& homepage, const QString& path, const QStringList& groups);

// The addresses of a group's three boards and the family that reads them.
struct GroupBoards {
  const SiteFamily* family = nullptr;
  std::optional<QUrl> notice;
  std::optional<QUrl> newsletter;
  std::optional<QUrl> calendar;

  const std::optional<QUrl>& addressOf(Board board) const;
};

// The notice and home-letter boards are the group's groupnoticeurl and
// groupnewsletterurl when these hold http or https addresses, else the
// family's paths on the home page. The family is the home page's: a home
// page no family recognises has no board at all (nothing is requested).
GroupBoards boardsOf(const GroupMain& group, const QList<SiteFamily>& families = siteFamilies());

// Whether a text is an http or https address (exact scheme, a host).
bool isWebAddress(const QString& text);

// announcement_properties "show_writer" is true.
bool showsWriter(const GroupMain& group);

}  // namespace tixo::announcements
