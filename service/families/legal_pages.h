#pragma once
// GET /bbs/content.php?co_id=provision | privacy: the web site's pages of
// the terms of service and the privacy policy, as the site's content pages
// are laid out: a header with the site menu, the text inside
// <div id="sub_div"><div id="ctt_con">...</div></div>, and a footer. The
// texts are the demo's own. Any other co_id is answered 404.

#include "families/service_context.h"

namespace tixo::service {

bool registerLegalPagesFamily(ServiceContext& context, QString* error);

// The page the route answers for a co_id; empty for an unknown one.
QByteArray legalPageHtml(const QString& coId);

}  // namespace tixo::service
