#pragma once
// EdrUser: one member of a school-record document. The school-record models
// own it; the user record builds it (User::toEdrUser), so its fields are
// declared here, where both can reach them without the record layer
// depending on the school-record screens.

#include "foundation/date_time.h"

#include <QString>

struct EdrUser {
  QString no;
  QString edrcode;
  QString groupcode;
  QString usercode;
  QString usertype;
  QString username;
  QString userdesc;
  QString usergrade;
  QString userclass;
  QString usernumber;
  QString userimage;    // image address
  QString userimagebg;  // background image address
  tixo::DateTime insertdate;
  tixo::DateTime modifydate;
  QString del_yn = QStringLiteral("N");  // "Y" or "N"
};
