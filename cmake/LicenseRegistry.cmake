# The licence registry (data/licenses.json beside the application library):
# the Debian copyright text of every library the built program parts link
# (the web view module among them),
# read from their dynamic sections once they are linked
# (scripts/make-license-registry), for the open-source licence page. The
# script's log counts the libraries whose licence the page does not name.
if(TARGET app AND TARGET engine AND TARGET tixo AND TARGET web_engine AND NOT WIN32)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  get_target_property(_tixo_json_includes nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
  find_file(TIXO_NLOHMANN_JSON_HEADER nlohmann/json.hpp HINTS ${_tixo_json_includes} /usr/include NO_CACHE)
  set(_tixo_compiled_in)
  if(TIXO_NLOHMANN_JSON_HEADER)
    list(APPEND _tixo_compiled_in --compiled-in "nlohmann_json=${TIXO_NLOHMANN_JSON_HEADER}")
  endif()
  set(TIXO_LICENSE_REGISTRY ${TIXO_DATA_OUTPUT_DIR}/licenses.json)
  add_custom_command(OUTPUT ${TIXO_LICENSE_REGISTRY}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/make-license-registry
            --out ${TIXO_LICENSE_REGISTRY} --own-dir ${CMAKE_BINARY_DIR}
            # The libraries that read, draw and write PDF documents.
            --pdf libQt6Pdf --pdf libpodofo
            ${_tixo_compiled_in}
            $<TARGET_FILE:app> $<TARGET_FILE:engine> $<TARGET_FILE:tixo> $<TARGET_FILE:web_engine>
    DEPENDS app engine tixo web_engine ${PROJECT_SOURCE_DIR}/scripts/make-license-registry
    COMMENT "Collecting the licences of the linked libraries"
    VERBATIM)
  add_custom_target(license_registry ALL DEPENDS ${TIXO_LICENSE_REGISTRY})
endif()
