#pragma once
// HttpEdrHelper: the client of the school-record endpoints. Every record
// path of the program is spelled here, so that another server's paths
// replace them in one place. All calls are JSON posts; the caller names
// itself in the body (`usercode`, `editor`).
//
//   /api/edr/<kind>/changed                 the rows of one record kind changed
//                                           since a date: a list of record maps,
//                                           deleted ones with del_yn "Y"
//   /api/edr/createedractivitycontent/bulk  stores notes: one {insertedRecordNo,
//                                           displayOrder} per note, in order
//   /api/edr/removeedruser                  removes a member: {"success": bool}
//   /api/edr/ai/analyze                     the AI memo of a text: {"result"}
//   /api/edr/ai/analyzeimages               the same from page images
//   /pdfextract, /pdfpagestoimages          the text and page images of a
//                                           stored PDF: {"result": {"result"}}
//
// A 200 answer of the wrong shape throws HttpAnswerError; a failed call
// (any other status) is an empty answer. This class keeps nothing between
// calls; the record pools merge what it returns.

#include "api/http_api_client.h"
#include "foundation/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::api {

class HttpEdrHelper : public HttpApiClient {
 public:
  HttpEdrHelper() = default;

  struct Path {
    static constexpr char activityContentBulk[] = "/api/edr/createedractivitycontent/bulk";
    static constexpr char removeEdrUser[] = "/api/edr/removeedruser";
    static constexpr char aiAnalyze[] = "/api/edr/ai/analyze";
    static constexpr char aiAnalyzeImages[] = "/api/edr/ai/analyzeimages";
    static constexpr char pdfextract[] = "/pdfextract";
    static constexpr char pdfpagestoimages[] = "/pdfpagestoimages";
  };
  // The record kinds of the changed-since reads, as their path words.
  struct Kind {
    static constexpr char main[] = "main";
    static constexpr char tab[] = "tab";
    static constexpr char section[] = "section";
    static constexpr char activity[] = "activity";
    static constexpr char activityContent[] = "activitycontent";
    static constexpr char permission[] = "permission";
    static constexpr char user[] = "user";
    static constexpr char final[] = "final";
  };
  // "/api/edr/<kind>/changed".
  static QString changedPath(const QString& kind);

  // The AI calls compose for a while; they get a longer bound than the
  // other record calls.
  static constexpr Millis kAiTimeout = 120s;

  // The rows of a kind changed since `modifydate` ("" for every row) under
  // the given parents (documents, tabs, sections or activities), in answer
  // order. Empty on a failed call; throws HttpAnswerError for a 200 answer
  // that is not a list of maps.
  QCoro::Task<QList<Json>> changedSince(QString kind, QString usercode, QString groupcode,
                                        QStringList parentcodes, QString modifydate);

  // One entry per stored note, in order: {insertedRecordNo, displayOrder}.
  // Empty on a failed call; throws HttpAnswerError for a 200 answer of
  // another shape (not a list, an entry without a code or order, or fewer
  // entries than notes).
  struct StoredNote {
    QString insertedRecordNo;
    int displayOrder = 0;
  };
  QCoro::Task<QList<StoredNote>> addActivityContentBulk(QList<Json> notes);

  // True when the server removed the member; false when it refused or the
  // call failed. Throws HttpAnswerError for a 200 answer that is not a map.
  QCoro::Task<bool> removeEdrUser(QString editor, QString edrcode, QString groupcode, QString usercode);

  // What the AI calls send.
  struct AiRequest {
    QString usercode;
    QString groupcode;
    QString model;  // the group's edr_ai_model
    QString title;
    QStringList tags;
    QString request;     // the teacher's own words
    QString text;        // extracted text (the text call)
    QStringList images;  // page-image addresses (the image call)
  };
  // The composed memo; none on a failed call. Throws HttpAnswerError for
  // a 200 answer without a text `result`.
  QCoro::Task<std::optional<QString>> aiAnalyze(AiRequest request);
  QCoro::Task<std::optional<QString>> aiAnalyzeImages(AiRequest request);

  // The text of a stored PDF (its file code); none on any failure, which is
  // logged as "pdfPageExtract: Client Error: ", "... Timeout Error: " or
  // "... Unknown Error: " with the error. Never fails.
  QCoro::Task<std::optional<QString>> pdfPageExtract(QString fileCode, QString userCode);
  // The page-image addresses of a stored PDF (each element's text form);
  // none on any failure, logged with pdfPageExtract's texts. Never fails.
  QCoro::Task<std::optional<QStringList>> pdfPagesToJpg(QString fileCode, QString userCode);

 private:
  QCoro::Task<std::optional<QString>> analyze(const char* path, AiRequest request, bool withImages);
};

}  // namespace tixo::api
