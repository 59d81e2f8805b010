#pragma once
// The demonstration data set that `--demo` loads into an empty state: one
// school group with teachers, students and guardians, the demo teacher's
// e-mail account, a public class room with every member and a one-to-one
// room of the teacher and a student, each with a few messages, and a box
// message the teacher sent to her students, shown in the class room; then
// the rest of the school (families/demo_school.h): a second class, more
// staff and public rooms, and invited members who have not joined yet.

#include "families/service_context.h"

#include <QString>

namespace tixo::service {

// The demo teacher's sign-in (shown on the demo's start page).
inline constexpr char kDemoTeacherEmail[] = "teacher@demo.tixo";
// An account that belongs to no group (the desktop has no sign-up).
inline constexpr char kDemoNewcomerEmail[] = "visitor@demo.tixo";
inline constexpr char kDemoTeacherPassword[] = "demo1234";

// Registered after the families whose tables it fills; loads the data set
// once, when the service runs with --demo, and does nothing otherwise.
bool registerDemoData(ServiceContext& context, QString* error);

}  // namespace tixo::service
