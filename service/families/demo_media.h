#pragma once
// The demo's media and its second account: the class room gets two messages
// of pictures, a GIF and a short video, drawn at build time by
// scripts/make-demo-media, and the first student (이서준) an e-mail account,
// so that the demo can log out and log in as another person.
//
// The family is registered before the demo data, whose loading calls
// loadClassMedia before it stores the box message (the class room's newest
// line stays the box). Without the media files the messages are left out.

#include "families/service_context.h"

#include <QString>

namespace tixo::service::demo_media {

inline constexpr char kDemoStudentEmail[] = "student@demo.tixo";
inline constexpr char kDemoStudentPassword[] = "demo1234";

// Remembers where the uploads live and where the media files are (the
// build's folder, or TIXO_DEMO_MEDIA_DIR).
bool registerDemoMediaFamily(ServiceContext& context, QString* error);

// The bytes of a file the build made among the media (the demo's printed
// documents, scripts' and make_demo_documents' output), or nothing when it
// was not made or is larger than a demo document can be.
QByteArray mediaFile(const QString& name);

// Stores the media as uploads and their messages in the class room, and the
// student's account.
bool loadClassMedia(StateStore& store, qint64 classRoom, qint64 teacher, qint64 student, QString* error);

}  // namespace tixo::service::demo_media
