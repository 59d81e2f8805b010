#pragma once
// The five stored form templates: complete item layouts of school forms
// about off-campus experiential learning (a reply form, two versions of the
// application, an application with an approval sequence, and a five-page set
// of application, permission notice and result reports), in the stored item
// form and the 1280-unit page space. They carry no background and are loaded
// over whatever background the open document has (Alt+1 to Alt+5 in the
// editor, through BOX_INTERFACE_PROVIDER.loadBoxData).
//
// The lists are embedded resources, read on first use and kept for the run;
// nothing changes them (a load reads new item records from them).

#include "foundation/json.h"

#include <QList>

namespace tixo::box::saved_data {

inline constexpr int kTemplateCount = 5;

// Template n (1 to 5); an empty list for any other n.
const QList<tixo::Json>& storedData(int n);

inline const QList<tixo::Json>& stored_data1() { return storedData(1); }
inline const QList<tixo::Json>& stored_data2() { return storedData(2); }
inline const QList<tixo::Json>& stored_data3() { return storedData(3); }
inline const QList<tixo::Json>& stored_data4() { return storedData(4); }
inline const QList<tixo::Json>& stored_data5() { return storedData(5); }

}  // namespace tixo::box::saved_data
