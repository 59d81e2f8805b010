#pragma once
// Pictures turned into one PDF background: one page per picture, written as
// "사진.pdf" in the documents folder, readable by its owner only (each
// conversion replaces the file).
//
//   generateImagePdf   A4 portrait pages (595 x 842 points, margins 40): the
//                      picture as large as fits in the drawing area, centred.
//                      Only PNG and JPEG pictures; anything else ends the
//                      conversion with an error and writes nothing.
//   generatePdfFromImages  the editor's conversion: the above, or when it
//                      fails a layout of its own: each page as large as its
//                      picture drawn 1536 points wide, with the product mark
//                      and web address in its bottom-right corner.
//
// Paths may be percent-encoded; a path that names no file gives no page.

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace tixo::box::exportBoxToPdf {

inline const QString kPictureFileName = QStringLiteral("사진.pdf");

class ImagePdfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The written file's path. Throws ImagePdfError.
QString generateImagePdf(const QStringList& picturePaths);

// The path as given, or its percent-decoded form when that names a file.
QString decodedPath(const QString& path);

}  // namespace tixo::box::exportBoxToPdf

namespace tixo::box::box_image_pdf {

// The editor's conversion (see above); throws ImagePdfError only when both
// layouts fail.
QString generatePdfFromImages(const QStringList& picturePaths);
// The second layout alone.
QString generateFramedImagePdf(const QStringList& picturePaths);

}  // namespace tixo::box::box_image_pdf
