#pragma once
// The blurred window behind the voice-call layout: a picture of what the
// window shows under the call screen's layer, and a blur of it.

#include <QImage>

class QWidget;

namespace tixo::calls {

// What the window of `layer` shows under it (its background and the
// children that lie below the layer), drawn at 1 / shrink of the size.
QImage windowBelow(const QWidget* layer, int shrink);

// Approximately a Gaussian blur of that sigma (three box passes in each
// direction), in pixels of the image; the image itself for sigma below 0.5.
QImage blurred(const QImage& image, double sigma);

}  // namespace tixo::calls
