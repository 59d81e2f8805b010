/*
 * Holds the endpoint paths in two forms: named constants in Path, which the operations pass to
 * Endpoint or to a URL builder, and the array kPaths, which lists the same constants for code that
 * needs to walk them. The two are kept in step by hand, so adding or removing a path means
 * changing the constant, the array entry and the array size together. Everything is constexpr and
 * static, so including the header is enough and no object is ever needed.
 */
#pragma once
// The path names of HttpHelper, as they are spelled on the wire. Kept apart so
// that each endpoint family's operations (http_helper_*.h) can name them.

#include <array>

namespace tixo::api {

// Serves as a scope only; the operation classes shorten it with their own alias, Path, for the
// nested struct.
struct HttpHelperPaths {
  // The endpoint paths, named as they are spelled on the wire.
  struct Path {
    // The text on the right is what reaches the server; the identifier on the left matters only to
    // C++ callers. Renaming one does not rename the other, so a changed spelling has to be made in
    // both.
    static constexpr char status[] = "status";
    static constexpr char webextract[] = "webextract";
    static constexpr char pdfextract[] = "pdfextract";
    static constexpr char get_meal_articles_v2[] = "get_meal_articles_v2";
    static constexpr char set_meal_article[] = "set_meal_article";
    static constexpr char get_timetables[] = "get_timetables";
    static constexpr char get_teachertimetables[] = "get_teachertimetables";
    static constexpr char setuserblock[] = "setuserblock";
    static constexpr char set_deviceinformation[] = "set_deviceinformation";
    static constexpr char removetoken[] = "removetoken";  // held, never requested
    static constexpr char sendmail[] = "sendmail";
    static constexpr char sendmailck[] = "sendmailck";
    static constexpr char reguser[] = "reguser";
    static constexpr char deluser[] = "deluser";
    static constexpr char passreset[] = "passreset";
    static constexpr char loginuser[] = "loginuser";
    static constexpr char getuser[] = "getuser";
    static constexpr char getuserbygroupcode[] = "getuserbygroupcode";
    static constexpr char updateuserinformation[] = "updateuserinformation";
    static constexpr char updateuserinformations[] = "updateuserinformations";
    // Requested by updateRoomInformation with form fields. The similarly named
    // updateuserroominformation below takes a raw JSON text instead, so the two cannot be swapped.
    static constexpr char updateroominfo[] = "updateroominfo";
    static constexpr char updateuserroominformation[] = "updateuserroominformation";
    static constexpr char resetusers[] = "resetusers";
    static constexpr char recordtemporaryusers[] = "recordtemporaryusers";
    // The operation that requests this path is called getCodesOfRoomMembers, so a search by
    // operation name will not lead here.
    static constexpr char getcodelistofroommember[] = "getcodelistofroommember";
    static constexpr char getuserroomallgroup[] = "getuserroomallgroup";
    static constexpr char setinvitecode[] = "setinvitecode";
    static constexpr char setinvitecodeforrelationuser[] = "setinvitecodeforrelationuser";
    static constexpr char updaterelationusers[] = "updaterelationusers";
    static constexpr char getinvitationsforuser[] = "getinvitationsforuser";
    static constexpr char ckinvitecode[] = "ckinvitecode";
    // The capital G is part of the path. getGroup sends a gzipped body here and unpacks the
    // answer, so path, body type and reader have to change together.
    static constexpr char getgroup2Gzip[] = "getgroup2Gzip";
    static constexpr char getgroupuserGzip[] = "getgroupuserGzip";
    static constexpr char getgroupuserbulkGzip[] = "getgroupuserbulkGzip";
    static constexpr char getgroupusertempGzip[] = "getgroupusertempGzip";
    static constexpr char searchgroup[] = "searchgroup";
    static constexpr char getroom3Gzip[] = "getroom3Gzip";
    static constexpr char getroombyroomcode[] = "getroombyroomcode";
    static constexpr char getprivateroom[] = "getprivateroom";
    static constexpr char makechatroom[] = "makechatroom";
    // Not a drop-in successor of makechatroom: that one answers a bare room code, this one a list
    // of maps.
    static constexpr char makechatroom2[] = "makechatroom2";
    static constexpr char getroomgroup[] = "getroomgroup";
    static constexpr char getroomourgroup[] = "getroomourgroup";
    static constexpr char getupdatedpublicrooms[] = "getupdatedpublicrooms";
    static constexpr char getboxbycode[] = "getboxbycode";
    static constexpr char setchatlastread[] = "setchatlastread";
    // A constant added after this one is not in kPaths until it is listed there and the size of 47
    // is raised. Too small a size does not compile, but too large a size does, and fills the tail
    // with null pointers.
    static constexpr char getlastreadsfromroomcode[] = "getlastreadsfromroomcode";
  };

  // Every path, in the order the class holds them.
  static constexpr std::array<const char*, 47> kPaths = {
      Path::status,
      Path::webextract,
      Path::pdfextract,
      Path::get_meal_articles_v2,
      Path::set_meal_article,
      Path::get_timetables,
      Path::get_teachertimetables,
      Path::setuserblock,
      Path::set_deviceinformation,
      Path::removetoken,
      Path::sendmail,
      Path::sendmailck,
      Path::reguser,
      Path::deluser,
      Path::passreset,
      Path::loginuser,
      Path::getuser,
      Path::getuserbygroupcode,
      Path::updateuserinformation,
      Path::updateuserinformations,
      Path::updateroominfo,
      Path::updateuserroominformation,
      Path::resetusers,
      Path::recordtemporaryusers,
      Path::getcodelistofroommember,
      Path::getuserroomallgroup,
      Path::setinvitecode,
      Path::setinvitecodeforrelationuser,
      Path::updaterelationusers,
      Path::getinvitationsforuser,
      Path::ckinvitecode,
      Path::getgroup2Gzip,
      Path::getgroupuserGzip,
      Path::getgroupuserbulkGzip,
      Path::getgroupusertempGzip,
      Path::searchgroup,
      Path::getroom3Gzip,
      Path::getroombyroomcode,
      Path::getprivateroom,
      Path::makechatroom,
      Path::makechatroom2,
      Path::getroomgroup,
      Path::getroomourgroup,
      Path::getupdatedpublicrooms,
      Path::getboxbycode,
      Path::setchatlastread,
      Path::getlastreadsfromroomcode,
  };
};

}  // namespace tixo::api
