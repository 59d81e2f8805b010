#pragma once
// The drawings of the membership screens (src/membership/icons, resource
// prefix :/membership_icons/): group kinds, share and save, the QR marks,
// the result badges, the product mark and the default school picture.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tixo::membership {

// The drawing `size` logical pixels square with every drawn pixel in color.
QPixmap tintedIcon(const QString& name, const QColor& color, int size);
// The drawing in its own colours, w x h logical pixels.
QPixmap originalIcon(const QString& name, int width, int height);
QIcon iconOf(const QString& name, const QColor& color, int size = 24);

}  // namespace tixo::membership
