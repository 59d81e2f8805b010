#include "families/families.h"

#include "families/status.h"

namespace tixo::service {

namespace {

struct Family {
  const char* name;
  bool (*registerFamily)(ServiceContext& context, QString* error);
};

// One line per family; each family lives in families/<name>.{h,cpp} and owns
// its routes and its tables.
constexpr Family kFamilies[] = {
    {"status", registerStatusFamily},
};

}  // namespace

bool registerAllFamilies(ServiceContext& context, QString* error) {
  for (const Family& family : kFamilies) {
    QString why;
    if (!family.registerFamily(context, &why)) {
      *error = QStringLiteral("family %1: %2").arg(QString::fromUtf8(family.name), why);
      return false;
    }
  }
  return true;
}

}  // namespace tixo::service
