# What makes a build of this size take minutes rather than an hour.
#
# Linker: mold where it is installed (scripts/packages.txt lists it); every
# test program and the throw-away links of scripts/check-links link the whole
# application, which GNU ld takes minutes and gigabytes for.
include(CheckLinkerFlag)
find_program(TIXO_MOLD mold)
if(TIXO_MOLD)
  check_linker_flag(CXX "-fuse-ld=mold" TIXO_HAVE_MOLD)
  if(TIXO_HAVE_MOLD)
    add_link_options(-fuse-ld=mold)
  endif()
endif()
# Precompiled headers: the Qt, standard and JSON headers most files include,
# compiled once per group of targets that share their flags (every layer of
# the application; every test program) instead of once per file.
option(TIXO_PCH "Precompile the headers most files include" ON)
set(TIXO_PCH_COMMON
  <algorithm> <functional> <memory> <optional> <string> <utility> <vector>
  <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDateTime> <QtCore/QDebug>
  <QtCore/QEventLoop> <QtCore/QHash> <QtCore/QList> <QtCore/QMap> <QtCore/QObject>
  <QtCore/QPointer> <QtCore/QSize> <QtCore/QString> <QtCore/QStringList> <QtCore/QUrl>
  <QtCore/QVariant> <QtGui/QColor> <QtWidgets/QWidget>
  <nlohmann/json.hpp> <qcoro/qcorotask.h>)
set(TIXO_PCH_TESTS
  ${TIXO_PCH_COMMON}
  <QtCore/QDir> <QtCore/QTemporaryFile> <QtCore/QUrlQuery>
  <QtNetwork/QNetworkAccessManager> <QtNetwork/QNetworkReply> <QtNetwork/QNetworkRequest>
  <QtGui/QImage> <gtest/gtest.h>)

# tixo_pch(target owner headers...): the first target of a group compiles
# the header; the others reuse it. Their compile flags and definitions must
# match the owner's (GCC otherwise quietly reads the headers as text).
function(tixo_pch target owner)
  if(NOT TIXO_PCH)
    return()
  endif()
  if(target STREQUAL owner)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  else()
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()
