// The label table and its lookup: the fallbacks (unknown language, missing
// key, Korean-only key), how an empty application locale gets filled, the
// completeness of the four languages and the rows whose texts are fixed.

#include "foundation/labels.h"
#include "foundation/labels_locale.h"
#include "labels/label_keys.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <set>

namespace {

using tixo::AppLocale;
namespace app_locale = tixo::app_locale;

// The lookup itself can store an application locale, so a test that resolves a label would
// otherwise hand its language to the next one. The fixture clears that shared state on both sides
// of each test, and the tests can then run in any order or alone.
class LabelsTest : public ::testing::Test {
 protected:
  // Several tests depend on starting with neither an application locale nor a screen locale:
  // NoLocaleAndNoScreenGivesEnglishWithoutStoring checks that the first lookup finds nothing to
  // take.
  void SetUp() override { app_locale::resetForTests(); }
  // Resetting afterwards as well keeps the last locale of a test from reaching tests that do not
  // use this fixture, such as the AppLocaleTest ones below.
  void TearDown() override { app_locale::resetForTests(); }

  // Replaces the application locale and then looks the key up through the same global function the
  // application calls. The locale stays set after the return, so a caller that needs another
  // language has to set it again. The name is parsed by AppLocale::fromName, so the rows may use
  // platform spellings such as "zh_Hans_CN".
  static QString in(const char* locale, const QString& key) {
    app_locale::set(AppLocale::fromName(QString::fromLatin1(locale)));
    return getLocalizedLabel(key);
  }
};

// Chinese has no table, so its lookups must end in the English one. Comparing the two languages
// with each other, rather than with fixed texts, also covers "invite_code", where both sides give
// back the key.
TEST_F(LabelsTest, UnknownLanguageGivesEnglishForEveryKey) {
  for (const char* key : tixo::test::kLabelKeys) {
    // Some keys are Korean texts, so the bytes have to be read as UTF-8; Latin-1 would turn them
    // into keys that no table holds.
    const QString k = QString::fromUtf8(key);
    // The compiler may evaluate the two arguments in either order. That does no harm here, because
    // each call sets its own locale before its own lookup.
    EXPECT_EQ(in("zh_CN", k), in("en_US", k)) << key;
  }
}

// Each row sets its locale anew through in(), so the rows do not depend on one another and new
// ones can go anywhere.
TEST_F(LabelsTest, Fallbacks) {
  struct Case {
    const char* locale;
    // The key and the expected text are QString, built from narrow literals that Qt reads as
    // UTF-8, so Korean, Japanese and Vietnamese can stand in the rows as they are.
    QString key;
    QString expected;
  };
  // This text must stay out of the label table. If it ever became a key, the Japanese, English and
  // Vietnamese rows would receive a translation instead of the text itself and fail.
  const QString absentKorean = QStringLiteral("아직 표에 없는 문구");
  const Case cases[] = {
      // The invite-code label exists in Korean only; elsewhere the key itself
      // comes back, not the Korean text.
      {"ko_KR", "invite_code", "초대코드"},
      {"ja_JP", "invite_code", "invite_code"},
      {"en_US", "invite_code", "invite_code"},
      {"vi_VN", "invite_code", "invite_code"},
      {"zh_CN", "invite_code", "invite_code"},
      // Keys outside the table, fixed Korean texts and the empty text pass
      // through unchanged in every language.
      {"ko_KR", absentKorean, absentKorean},
      {"ja_JP", absentKorean, absentKorean},
      {"en_US", absentKorean, absentKorean},
      {"vi_VN", absentKorean, absentKorean},
      {"fr_FR", absentKorean, absentKorean},
      {"ko_KR", "", ""},
      {"en_US", "", ""},
      {"ko_KR", "no_such_key", "no_such_key"},
      // Keys are matched exactly.
      {"en_US", "OK", "OK"},
      {"ko_KR", "Release", "Release"},
      {"en_US", "release", "Release"},
      {"vi_VN", "ok", "OK"},
      {"vi_VN", "release", "Gỡ bỏ"},
      {"ko_KR", "voice_call", "말벤"},
      {"en_US", "voice_call", "Voice Call"},
      {"ko_KR", "which_door_to_open", "어떤 벤을 열까요?"},
      {"en_US", "which_door_to_open", "Which Group to open?"},
      // The language decides, never the region: a Korean of another country
      // still reads Korean, and a bare language works as well.
      {"ko_KP", "release", "해제"},
      {"ko", "release", "해제"},
      {"ja", "release", "解除"},
      // A deprecated code is looked up under its current one (Hebrew has no
      // table, so English).
      {"iw_IL", "release", "Release"},
      // The placeholder stays unfilled.
      {"ko_KR", "in_progress_with_d_day", "진행 중 (D-{dDay})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(in(c.locale, c.key), c.expected) << c.locale << " " << c.key.toStdString();
  }
}

// Two functions read the locale, but only the lookup may fill it. The order of the steps is the
// test: the language code is asked for first, while the locale is still empty, then a label, then
// the code again.
TEST_F(LabelsTest, CurrentLangCodeNeverFillsTheLocale) {
  app_locale::setCurrentScreenLocale(AppLocale{"ko", ""});
  // The screen is Korean, yet the answer is "en", since only the application locale counts here.
  // After the first lookup the same call gives "ko".
  EXPECT_EQ(currentLangCode(), "en");
  // This has to stand before the first getLocalizedLabel call, which stores a locale and would
  // hide a store made by currentLangCode.
  EXPECT_FALSE(app_locale::get().has_value());

  // The first lookup takes the screen's locale and keeps it.
  EXPECT_EQ(getLocalizedLabel("release"), "해제");
  // An assertion that stops the test, because the checks below only mean something once a locale
  // has been stored.
  ASSERT_TRUE(app_locale::get().has_value());
  EXPECT_EQ(currentLangCode(), "ko");

  // Once filled it is never refreshed from a later screen.
  app_locale::setCurrentScreenLocale(AppLocale{"ja", ""});
  // Had the lookup followed the new screen, the text would be the Japanese "解除".
  EXPECT_EQ(getLocalizedLabel("release"), "해제");
  EXPECT_EQ(currentLangCode(), "ko");
}

// English is used for this one answer but not kept. Storing it would pin the application to
// English before the first screen had a chance to supply its language.
TEST_F(LabelsTest, NoLocaleAndNoScreenGivesEnglishWithoutStoring) {
  EXPECT_EQ(getLocalizedLabel("release"), "Release");
  EXPECT_FALSE(app_locale::get().has_value());
  // A screen that comes into view later still gets to fill it.
  app_locale::setCurrentScreenLocale(AppLocale{"vi", ""});
  // The Vietnamese text proves that the earlier English answer left the application locale open to
  // be filled.
  EXPECT_EQ(getLocalizedLabel("release"), "Gỡ bỏ");
  EXPECT_EQ(currentLangCode(), "vi");
}

// Setting the screen's locale after the application's shows that the later call does not win: the
// screen's locale is a source for an empty application locale, not an override.
TEST_F(LabelsTest, ApplicationLocaleWinsOverTheScreen) {
  app_locale::set(AppLocale{"ja", "JP"});
  app_locale::setCurrentScreenLocale(AppLocale{"ko", ""});
  EXPECT_EQ(getLocalizedLabel("release"), "解除");
  EXPECT_EQ(currentLangCode(), "ja");
}

// The code reported is that of the user's language, not of the table the labels come from: Hebrew
// gives "he" although its labels are the English ones. Script and region are dropped, so
// "zh_Hans_CN" gives "zh", and an empty name gives "en".
TEST_F(LabelsTest, CurrentLangCodeReportsDeprecatedCodesUnderCurrentOnes) {
  struct Case {
    const char* locale;
    const char* code;
  };
  const Case cases[] = {{"iw_IL", "he"}, {"in_ID", "id"},      {"ji", "yi"},
                        {"ko_KR", "ko"}, {"zh_Hans_CN", "zh"}, {"", "en"}};
  for (const Case& c : cases) {
    app_locale::set(AppLocale::fromName(QString::fromLatin1(c.locale)));
    EXPECT_EQ(currentLangCode(), c.code) << c.locale;
  }
}

// Checks the tables in two ways: the list of keys against the fixed list, and each key through the
// real lookup, which must give a text that is neither blank nor the mere fallback.
TEST_F(LabelsTest, EveryKeyInAllFourLanguagesWithText) {
  // The comparison of string lists is sensitive to order, so the languages must come as ko, ja,
  // en, vi.
  EXPECT_EQ(tixo::foundation::veko_localization::tableLanguages(), (QStringList{"ko", "ja", "en", "vi"}));
  for (const QString& language : tixo::foundation::veko_localization::tableLanguages()) {
    QStringList expected;
    for (const char* key : tixo::test::kLabelKeys) {
      // Outside Korean this key has no row, so it must not be expected there. Leaving it in would
      // also fail the check below that text and key differ.
      if (language != "ko" && QLatin1String(key) == QLatin1String("invite_code")) continue;
      expected.append(QString::fromUtf8(key));
    }
    // Exactly the fixed keys, in table order: nothing missing, nothing extra.
    EXPECT_EQ(tixo::foundation::veko_localization::tableKeys(language), expected) << language.toStdString();

    app_locale::set(AppLocale{language, ""});
    for (const QString& key : expected) {
      const QString text = getLocalizedLabel(key);
      // Trimming first makes a text of nothing but blanks count as missing.
      EXPECT_FALSE(text.trimmed().isEmpty()) << language.toStdString() << " " << key.toStdString();
      // A fixed Korean text looked up by itself is its own Korean label.
      const bool koreanKey = std::any_of(key.begin(), key.end(), [](QChar c) { return c.unicode() > 0x7F; });
      // A missing row would come back as the key, so equality normally means a gap. The comparison
      // is case-sensitive: "ok" with the English text "OK" passes.
      if (!(language == "ko" && koreanKey)) {
        EXPECT_NE(text, key) << language.toStdString() << " " << key.toStdString();
      }
    }
  }
  // Every key in Korean; "invite_code" in Korean only.
  EXPECT_EQ(tixo::foundation::veko_localization::tableKeys("ko").size(),
            qsizetype(tixo::test::kLabelKeys.size()));
  // The difference of exactly one also fixes that "invite_code" stands once in kLabelKeys. Were it
  // absent or doubled, the loop above would adapt its expectation and not notice.
  EXPECT_EQ(tixo::foundation::veko_localization::tableKeys("en").size(),
            qsizetype(tixo::test::kLabelKeys.size()) - 1);
}

// In English only the number 1 takes the singular, so 0 gives "0 people" like 7 does. Korean,
// Japanese and Vietnamese have one form for all numbers.
TEST_F(LabelsTest, CountedLabelsTakeTheSingularWhereTheLanguageHasOne) {
  struct Case {
    const char* language;
    const char* key;
    qint64 n;
    const char* text;
  };
  // Only the number is put in: "others_title" with 6 gives "{name} and 6 others", and the name is
  // left for the caller to fill.
  const Case cases[] = {
      {"en", "people_count", 1, "1 person"},
      {"en", "people_count", 7, "7 people"},
      {"en", "people_count", 0, "0 people"},
      {"en", "item_count", 1, "1 item"},
      {"en", "item_count", 3, "3 items"},
      {"ko", "people_count", 1, "1명"},
      {"ko", "item_count", 12, "12개"},
      {"ja", "people_count", 2, "2人"},
      {"vi", "item_count", 1, "1 mục"},
      {"en", "others_title", 1, "{name} and 1 other"},
      {"en", "others_title", 6, "{name} and 6 others"},
      {"ko", "others_title", 6, "{name} 외 6명"},
      // A key without a singular form: the one text, the number put in.
      {"en", "no_such_counted_key", 1, "no_such_counted_key"},
  };
  for (const Case& c : cases) {
    app_locale::set(AppLocale{QString::fromLatin1(c.language), ""});
    // The language is not an argument of getCountedLabel; it comes from the application locale set
    // just before, as with plain labels.
    EXPECT_EQ(getCountedLabel(QString::fromLatin1(c.key), c.n), QString::fromUtf8(c.text))
        << c.language << " " << c.key << " " << c.n;
  }
}

TEST_F(LabelsTest, KeysFollowTheNamingScheme) {
  // Lower-case words joined by underscores; two keys carry a blank instead.
  // A screen that looks a fixed Korean text up by itself has that text as
  // its key, which is then its own Korean label.
  const std::set<QString> withBlank = {"file paste", "image paste"};
  // Setting the locale once is enough, because nothing in the loop changes it. It has to be
  // Korean, since only there does a Korean text used as a key come back as its own label.
  app_locale::set(AppLocale{"ko", "KR"});
  for (const char* key : tixo::test::kLabelKeys) {
    const QString k = QString::fromUtf8(key);
    // A key missing from the Korean table would be skipped here as well; the comparison of key
    // lists in EveryKeyInAllFourLanguagesWithText catches that case.
    if (getLocalizedLabel(k) == k) continue;
    for (QChar c : k) {
      // The ranges are spelled out so that only ASCII letters and digits pass. General tests for
      // letters or lower case would let accented or Korean characters through.
      const bool ok = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                      (c == u' ' && withBlank.count(k));
      EXPECT_TRUE(ok) << key;
    }
  }
}

// The rows whose texts are fixed exactly; nullopt marks a text the language
// does not hold.
struct FixedRow {
  const char* key;
  // The rows fill these by position, so two swapped languages still compile and only show up as a
  // failing comparison. Note the order ko, ja, en, vi.
  std::optional<QString> ko, ja, en, vi;
};

// Texts are compared character for character, including line breaks, emoji and the unfilled
// {dDay}. Neighbouring literals join into one text without a separator, so a blank at a break must
// stand inside the quotes.
const FixedRow kFixedRows[] = {
    {"veko", "키보라", "sorvani", "sorvani", "sorvani"},
    {"veko_copy", "학교 공동체를 위한 메신저 플랫폼 '키보라'",
     "学校コミュニティのためのメッセンジャープラットフォーム「Sorvani」",
     "Messenger platform for school communities \"sorvani\"",
     "Nền tảng nhắn tin cho cộng đồng trường học \"sorvani\""},
    {"veko_copy_welcome", "환영합니다.", "ようこそ。", "Hello!", "Xin chào!"},
    {"add_veko_and_invite_code", "'키보라' 추가 및 초대 코드", "「Sorvani」追加および招待コード",
     "Add Group / InviteCode", "Thêm nhóm / Mã mời"},
    {"account_register_info",
     "계정등록을 하면 기기 변경이나 앱 재설치 후에도 이전 '키보라' 이용정보를 계속 사용할 수 있습니다. "
     "계정등록은 언제든 하실 수 있습니다.\n\n지금 바로 사용해볼까요?",
     "アカウントを登録しておくと、機種変更やアプリの再インストール後も以前の「sorvani」の利用情報を引き続き"
     "ご利用いただけます。アカウント登録はいつでも可能です。\n\n今すぐ使ってみませんか？",
     "By registering an account, you can keep using your previous sorvani data even after changing devices "
     "or reinstalling the app. You can register anytime.\n\nWould you like to try it now?",
     "Khi đăng ký tài khoản, bạn có thể tiếp tục sử dụng dữ liệu sorvani trước đây ngay cả khi thay đổi "
     "thiết bị hoặc cài đặt lại ứng dụng. Bạn có thể đăng ký bất cứ lúc nào.\n\nBạn muốn dùng thử ngay bây "
     "giờ chứ?"},
    {"voice_call", "말벤", "音声通話", "Voice Call", "Cuộc gọi thoại"},
    {"call_connect_failed", "통화 연결에 실패했습니다.", "通話をつなぐことができませんでした。",
     "The call could not be connected.", "Không thể kết nối cuộc gọi."},
    {"video_call", "얼굴벤", "ビデオ通話", "Video Call", "Cuộc gọi video"},
    {"which_door_to_open", "어떤 벤을 열까요?", "どのSorvaniを開けますか？", "Which Group to open?",
     "Mở nhóm nào?"},
    {"public_chatlist", "우리의 방", "みんなの部屋", "Public", "Công khai"},
    {"personal_chatlist", "나만의 방", "マイルーム", "Private", "Riêng tư"},
    {"invite_code", "초대코드", std::nullopt, std::nullopt, std::nullopt},
    {"release", "해제", "解除", "Release", "Gỡ bỏ"},
    {"ok", "확인", "確認", "OK", "OK"},
    {"create_chatroom_normal", "누구와 대화할까요?", "チャットルームを作成", "Create Chatroom",
     "Tạo phòng trò chuyện"},
    {"create_chatroom", "누구와 대화할까요?", "誰と話しますか？", "Who would you like to chat with?",
     "Bạn muốn trò chuyện với ai?"},
    {"in_progress_with_d_day", "진행 중 (D-{dDay})", "進行中 (D-{dDay})", "Ongoing (D-{dDay})",
     "Đang diễn ra (D-{dDay})"},
    {"in_progress", "🕒 진행 중", "🕒 進行中", "🕒 Ongoing", "🕒 Đang diễn ra"},
    {"schedule_today", "🕒 오늘", "🕒 今日", "🕒 Today", "🕒 Hôm nay"},
    {"end_today", "⏰ 오늘 종료", "⏰ 今日終了", "⏰ Ends today", "⏰ Kết thúc hôm nay"},
    {"rules_desc", "길이 8~32자 (영문+숫자+특수문자)포함", "長さ8〜32文字（英字+数字+特殊文字）を含む",
     "8~32 characters (must include letters, numbers, and special characters)",
     "8~32 ký tự (phải bao gồm chữ cái, số và ký tự đặc biệt)"},
    {"enter_invite_code_hint", "코드 8자리", "8桁のコード", "8-character code", "Mã 8 ký tự"},
    {"opensource_license_desc", "Open Souce License.", "オープンソースライセンスを閲覧する。",
     "View the open source license.", "Xem giấy phép mã nguồn mở."},
    {"file paste", "파일 붙여넣기", "ファイルを貼り付け", "Paste File", "Dán tệp"},
    {"image paste", "사진 붙여넣기", "画像を貼り付け", "Paste Image", "Dán hình ảnh"},
    {"response_complete_line", "응답\n완료", "応答\n完了", "Response\nComplete", "Phản hồi\nHoàn tất"},
    {"approval_complete_line", "승인\n완료", "承認\n完了", "Approval\nComplete", "Phê duyệt\nHoàn tất"},
    {"approval_done_line", "결재\n완료", "決裁\n完了", "Approval\nDone", "Phê duyệt\nXong"},
    {"approval_request_line", "결재\n요청", "決裁\n依頼", "Approval\nRequest", "Yêu cầu\nPhê duyệt"},
    {"approval_pending_line", "결재\n대기", "決裁\n待ち", "Approval\nPending", "Chờ\nPhê duyệt"},
    {"document_reviewed_complete_line", "확인\n완료", "確認\n完了", "Review\nComplete", "Xem xét\nHoàn tất"},
    {"am", "오전", "午前", "AM", "SA"},
    {"pm", "오후", "午後", "PM", "CH"},
    {"yesterday", "어제", "昨日", "Yesterday", "Hôm qua"},
    {"people_count_unit", "명", "人", "People", "Người"},
    {"unknown_user", "알 수 없는 사용자", "不明なユーザー", "Unknown User", "Người dùng không rõ"},
    // The page shown for a screen this build does not have yet.
    {"screen_preparing", "준비 중", "準備中", "Coming Soon", "Sắp ra mắt"},
    {"screen_preparing_desc", "이 화면은 아직 준비 중입니다.", "この画面はまだ準備中です。",
     "This screen is not ready yet.", "Màn hình này vẫn đang được chuẩn bị."},
    // Where an export was written, and the way to it.
    {"export_saved_to", "저장했습니다:", "保存しました:", "Saved to:", "Đã lưu vào:"},
    {"show_in_folder", "폴더에서 보기", "フォルダで表示", "Show in folder", "Hiện trong thư mục"},
    {"uploading", "업로드 중", "アップロード中", "Uploading", "Đang tải lên"},
    {"downloading", "다운로드 중", "ダウンロード中", "Downloading", "Đang tải xuống"},
    // The member-role words and their explanations.
    {"group_role_teacher", "교직원", "教職員", "Teacher", "Giáo viên"},
    {"group_role_desc_teacher", "학교 임직원", "学校の職員", "School staff", "Nhân viên nhà trường"},
    {"group_role_student", "학생", "学生", "Student", "Học sinh"},
    {"group_role_desc_student", "학생", "学生", "Student", "Học sinh"},
    {"group_role_general", "일반", "一般", "General", "Thành viên chung"},
    {"group_role_desc_general_guardian", "보호자/일반 구성원", "保護者・一般メンバー",
     "Guardian / General member", "Phụ huynh / Thành viên thông thường"},
    {"group_role_employee", "임직원", "役員", "Executive", "Nhân sự cấp cao"},
    {"group_role_desc_employee", "기업 주요 기능 운영", "企業の主要機能を担当",
     "Manages core corporate functions", "Vận hành chức năng cốt lõi của công ty"},
    {"group_role_staff", "사원", "社員", "Staff", "Nhân viên"},
    {"group_role_desc_staff", "일반 부서 업무 참여", "一般部門の業務に参加",
     "Participates in general departmental work", "Tham gia công việc bộ phận"},
    {"group_role_desc_general_corp", "조회 전용 또는 외부 접근", "閲覧のみまたは外部アクセス",
     "View-only or external access", "Chỉ xem hoặc truy cập từ bên ngoài"},
    {"group_role_church_staff", "임직원", "役員", "Executive", "Nhân sự"},
    {"group_role_desc_church_staff", "예배 및 교회 관리 담당", "礼拝および教会の管理",
     "Worship and church management", "Quản lý lễ và điều hành nhà thờ"},
    {"group_role_believer", "성도", "信者", "Believer", "Tín đồ"},
    {"group_role_desc_believer", "교회 행사 및 예배 참여", "教会の行事や礼拝に参加",
     "Participates in worship and church events", "Tham gia lễ và sự kiện nhà thờ"},
    {"group_role_desc_general_church", "열람 또는 외부 참가자", "閲覧者または外部参加者",
     "Viewer or external participant", "Chỉ xem hoặc người ngoài tham gia"},
    {"group_role_admin", "운영진", "運営者", "Administrator", "Quản trị viên"},
    {"group_role_desc_admin", "모임 운영자", "グループの管理者", "Group operator", "Người điều hành nhóm"},
    {"group_role_member", "정회원", "正会員", "Full Member", "Thành viên chính thức"},
    {"group_role_desc_member", "공지 및 콘텐츠 관리", "告知やコンテンツの管理",
     "Manages announcements and content", "Quản lý thông báo và nội dung"},
    {"group_role_regular", "일반회원", "一般会員", "Regular Member", "Thành viên thường"},
    {"group_role_desc_regular", "일반 모임 참여자", "一般的な参加者", "General participant",
     "Tham gia nhóm thông thường"},
    {"group_role_family", "가족", "家族", "Family", "Thành viên gia đình"},
    {"group_role_desc_family", "모임 구성원", "家族グループの構成員", "Family group member",
     "Thành viên trong nhóm gia đình"},
    {"group_role_guest", "손님", "ゲスト", "Guest", "Khách"},
    {"group_role_desc_guest", "초대받은 손님", "招待されたゲスト", "Invited guest", "Khách được mời"},
    {"group_role_other", "기타", "その他", "Other", "Khác"},
    {"group_role_desc_other", "관찰 또는 기타 참여자", "観察者またはその他の参加者",
     "Observer or other participant", "Người quan sát hoặc tham gia khác"},
};

// Each row is checked in all four languages, both for the text the lookup gives and for whether
// the table really holds the key.
TEST_F(LabelsTest, FixedRowsAreExact) {
  for (const FixedRow& row : kFixedRows) {
    const QString key = QString::fromUtf8(row.key);
    // The columns point into the row instead of copying its texts. The row belongs to the static
    // array, so the pointers stay valid throughout the loop.
    const std::pair<const char*, const std::optional<QString>*> columns[] = {
        {"ko", &row.ko}, {"ja", &row.ja}, {"en", &row.en}, {"vi", &row.vi}};
    for (const auto& [language, expected] : columns) {
      app_locale::set(AppLocale{QString::fromLatin1(language), ""});
      // Where a language holds no text, the key itself is expected: "invite_code" in Japanese must
      // give "invite_code", not the Korean text.
      EXPECT_EQ(getLocalizedLabel(key), expected->value_or(key)) << language << " " << row.key;
      // The lookup alone cannot tell a stored text that equals its key from a fallback, so
      // presence in the table is checked separately.
      EXPECT_EQ(tixo::foundation::veko_localization::tableKeys(QString::fromLatin1(language)).contains(key),
                expected->has_value())
          << language << " " << row.key;
    }
  }
}

// A plain test without the fixture: it only examines the values that parsing returns and sets no
// application locale.
TEST(AppLocaleTest, ParsesPlatformNames) {
  struct Case {
    const char* name;
    const char* language;
    const char* country;
  };
  // Both separators are accepted, an encoding after the dot or a modifier after the at sign is cut
  // off, and a four-letter script is skipped. So "sr_Latn_RS" gives "sr" and "RS", while "zh-Hant"
  // has no country at all. A numeric region such as "419" is kept as the country.
  const Case cases[] = {
      {"ko_KR", "ko", "KR"},       {"ko-KR", "ko", "KR"},      {"ja", "ja", ""},
      {"en_US.UTF-8", "en", "US"}, {"de_DE@euro", "de", "DE"}, {"sr_Latn_RS", "sr", "RS"},
      {"es-419", "es", "419"},     {"zh-Hant", "zh", ""},      {"", "", ""},
  };
  for (const Case& c : cases) {
    const AppLocale locale = AppLocale::fromName(QString::fromLatin1(c.name));
    // The fields hold what the name contained, so an empty name leaves both empty. The English
    // default appears only through language(), as checked below.
    EXPECT_EQ(locale.languageCode, c.language) << c.name;
    EXPECT_EQ(locale.countryCode, c.country) << c.name;
  }
  EXPECT_EQ(AppLocale::fromName(u"iw_IL").language(), "he");
  // Regions have replaced codes too: BU is the old code of Myanmar, now MM.
  EXPECT_EQ(AppLocale::fromName(u"my_BU").country(), "MM");
  EXPECT_EQ(AppLocale::fromName(u"").language(), "en");
  // Unlike the language, a missing country has no default and stays empty.
  EXPECT_EQ(AppLocale::fromName(u"ja").country(), "");
}

// Covers the second way to obtain a locale, from Qt's own type, which must give the same short
// codes as parsing a name.
TEST(AppLocaleTest, FromQLocaleKeepsLanguageAndTerritory) {
  EXPECT_EQ(AppLocale::fromQLocale(QLocale(QLocale::Korean, QLocale::SouthKorea)), (AppLocale{"ko", "KR"}));
  EXPECT_EQ(AppLocale::fromQLocale(QLocale(QLocale::Vietnamese, QLocale::Vietnam)), (AppLocale{"vi", "VN"}));
  // The C locale stands for no particular language, so its code must be empty rather than a
  // made-up one such as "C".
  EXPECT_EQ(AppLocale::fromQLocale(QLocale::c()).languageCode, "");
}

// A screen can only show one of the languages that have a table, so any other platform language,
// or none, resolves to English here, before a lookup takes place.
TEST(AppLocaleTest, ScreensResolveAmongTheFourLanguages) {
  struct Case {
    const char* platform;
    const char* resolved;
  };
  const Case cases[] = {{"ko_KR", "ko"}, {"ja_JP", "ja"}, {"vi_VN", "vi"}, {"en_GB", "en"},
                        {"zh_CN", "en"}, {"fr_FR", "en"}, {"", "en"}};
  for (const Case& c : cases) {
    const AppLocale resolved =
        app_locale::resolveScreenLocale(AppLocale::fromName(QString::fromLatin1(c.platform)));
    // The country must be dropped as well: "en_GB" resolves to "en" with an empty country. The
    // label tests above hand the same shape to setCurrentScreenLocale.
    EXPECT_EQ(resolved, (AppLocale{c.resolved, ""})) << c.platform;
  }
}

}  // namespace
