#pragma once
// Small PDF files written byte by byte for the service tests: pages of one
// line of Latin text each in a standard font (no font files needed), the
// cross-reference offsets counted as written.

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace tixo::test {

inline QByteArray textPdf(const QList<QByteArray>& pageLines) {
  QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>", QByteArray(),
                               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  QByteArray kids;
  for (const QByteArray& line : pageLines) {
    const QByteArray content = "BT /F1 18 Tf 60 760 Td (" + line + ") Tj ET\n";
    const int page = int(objects.size()) + 1;
    objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                   QByteArray::number(page + 1) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>";
    objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream";
    kids += QByteArray::number(page) + " 0 R ";
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pageLines.size()) + " >>";
  QByteArray pdf = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  for (qsizetype i = 0; i < objects.size(); ++i) {
    offsets << pdf.size();
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const qsizetype at : offsets) pdf += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace tixo::test
