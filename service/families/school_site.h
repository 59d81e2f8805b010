#pragma once
// The demo school's web site, served under "/demo-school/tixo-ms/" in the
// shape of the client's "tixo_school_cms" site family
// (assets/school_sites/site_families.json): a home page, the notice board
// ("board/list.do?boardID=notice", UTF-8, one pinned row opening through a
// script call), the home-letter board ("boardID=letter", served as euc-kr,
// its letters with a PDF attachment), the posts ("board/view.do?boardID=..
// &nttId=N", with a picture of the site and one of another site), the
// academic calendar ("schedule/list.do") and the pictures and files the
// posts name. Dates follow the service's today in Korea.
//
// The demo group's home page points there (followPort sets the port the
// service listens on), its writers are shown, and the demo teacher is its
// meal admin.

#include "families/service_context.h"

#include <QString>

namespace tixo::service {

bool registerSchoolSiteFamily(ServiceContext& context, QString* error);

namespace school_site {

// The site's own folder below the service's address.
inline constexpr char kSitePath[] = "/demo-school/tixo-ms/";

// The site's home page on the service at that port.
QString homepage(quint16 port);

// The demo group's home page, writer switch and meal admin (the teacher).
bool loadDemo(StateStore& store, qint64 groupcode, qint64 teacher, QString* error);

// Points every group whose home page is this site at the port the service
// listens on (a free port in tests); a group that changes gets a newer
// modification stamp.
void followPort(StateStore& store, quint16 port);

}  // namespace school_site
}  // namespace tixo::service
